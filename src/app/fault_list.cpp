/*
 * Prints the first faults one per line, then how many were held back, then a total.
 */
#include "app/fault_list.h"

namespace orchard {

void WriteFaults(std::ostream& _err, const std::vector<std::string>& _faults, const std::string& _summary) {
    for (size_t i = 0; i < _faults.size() && i < kFaultsShown; ++i) _err << _faults[i] << "\n";
    if (_faults.size() > kFaultsShown) _err << "orchard: " << _faults.size() - kFaultsShown << " more faults not shown\n";
    // The total includes the hidden ones: 103 faults end in "103 faults".
    _err << "orchard: " << _summary << ": " << _faults.size() << (_faults.size() == 1 ? " fault" : " faults") << "\n";
}

}  // namespace orchard
