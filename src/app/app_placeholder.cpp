// Replaced by the app's run modes.
namespace orchard {}
