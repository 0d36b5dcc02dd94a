/*
 * Checks that the include lines under src/ respect the order of the layers, the bans between
 * platform folders and the rule that game and tooling reach third-party headers only through
 * platform. ReadIncludes turns a file's text into a list of includes, and Violations judges a
 * whole list of files at once, since some rules depend on what other headers include. One test
 * feeds it small made-up trees that break a rule or keep it; the other feeds it the real tree
 * through ReadTree. Both share Violations, so a new rule needs a case in the first test to show
 * that it bites.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orchard::test {
namespace {

// The name is a copy, not a view, because the text it was read from is gone once ReadTree moves to
// the next file.
struct Include {
    std::string name;  // as written between the quotes or brackets
    bool angled = false;
    int line = 0;
};

struct SourceFile {
    std::string path;  // from src/, as "game/core/farm_tally.cpp"
    std::vector<Include> includes;
};

// The #include lines of a file's text.
std::vector<Include> ReadIncludes(std::string_view _text) {
    std::vector<Include> out;
    int line = 0;
    size_t at = 0;
    // The bound includes the end of the text, so a last line without a newline is read too. For a
    // text of three characters, a newline between two letters, at goes 0, 2, 4 and the loop stops.
    while (at <= _text.size()) {
        size_t end = _text.find('\n', at);
        if (end == std::string_view::npos) end = _text.size();
        std::string_view l = _text.substr(at, end - at);
        ++line;
        at = end + 1;
        size_t p = l.find_first_not_of(" \t");
        // The first character after blanks must be the hash sign, which is why an include behind
        // // is not counted.
        if (p == std::string_view::npos || l[p] != '#') continue;
        p = l.find_first_not_of(" \t", p + 1);
        // Blanks are allowed on both sides of the hash sign: in the case with two spaces, a hash
        // and two more, p moves from 2 to 5, where the word include begins.
        if (p == std::string_view::npos || l.substr(p, 7) != "include") continue;
        p = l.find_first_not_of(" \t", p + 7);
        // Only a quote or an opening bracket may follow, so include_next or an include of a macro
        // is passed over.
        if (p == std::string_view::npos || (l[p] != '"' && l[p] != '<')) continue;
        const char close = l[p] == '"' ? '"' : '>';
        size_t q = l.find(close, p + 1);
        if (q == std::string_view::npos) continue;
        out.push_back({std::string(l.substr(p + 1, q - p - 1)), close == '>', line});
    }
    return out;
}

// Without a slash find gives npos and the whole name comes back: stb_truetype.h is its own first
// part, is no layer, and so counts as third-party.
std::string FirstPart(std::string_view _path) { return std::string(_path.substr(0, _path.find('/'))); }

// "platform/render/camera.h" -> "render"; a file at the top of platform -> "".
std::string PlatformFolder(std::string_view _path) {
    std::string_view rest = _path.substr(_path.find('/') + 1);
    size_t slash = rest.find('/');
    return slash == std::string_view::npos ? "" : std::string(rest.substr(0, slash));
}

bool IsLayer(std::string_view _name) {
    return _name == "platform" || _name == "game" || _name == "tooling" || _name == "app";
}

// Our own headers are quoted and start with their layer; the standard
// library's are bracketed bare names (<vector>, <experimental/coroutine>);
// everything else is a third-party or system header.
bool IsThirdParty(const Include& _include) {
    // A quoted name is ours only if it starts with a layer, so a header written relative to its
    // own file is treated as third-party.
    if (!_include.angled) return !IsLayer(FirstPart(_include.name));
    // This has to come before the next test, where the slash in the name would make it
    // third-party.
    if (_include.name.rfind("experimental/", 0) == 0) return false;
    // A dot or a slash marks a bracketed name as foreign: unistd.h is, vector is not. By the same
    // rule math.h counts as third-party while cmath does not.
    return _include.name.find_first_of("./") != std::string::npos;
}

// Which layers each layer may include: app -> tooling -> game -> platform.
bool MayInclude(std::string_view _from, std::string_view _to) {
    // A layer may include itself. A file outside the four layers matches no line here and may
    // include none of them.
    if (_from == _to || _from == "app") return true;
    if (_from == "tooling") return _to == "game" || _to == "platform";
    if (_from == "game") return _to == "platform";
    return false;
}

// Arrows between platform folders that would close a loop: the renderer
// draws the ui's draw list (kept in render), input feeds the ui without
// knowing it, and the input timeline (replay) drives the ui from above.
struct ForbiddenArrow {
    const char* from;
    const char* to;
    const char* why;
};
// Each row bans one direction only: ui to replay is listed, so replay to ui stays allowed. The
// folder names are compared whole with what PlatformFolder returns, and the why text ends up in
// the report.
constexpr ForbiddenArrow kForbiddenPlatformArrows[] = {
    {"render", "ui", "the renderer never includes the ui (the draw list lives in render)"},
    {"input", "ui", "input never includes the ui it feeds"},
    {"input", "replay", "input never includes the replay above it"},
    {"ui", "replay", "the ui never includes the replay that drives it"},
    {"render", "replay", "the renderer never includes the replay"},
};

// Gives the start of a report, such as src/game/a.h:1: includes "app/game_session.h": and leaves
// the broken rule for the caller to append.
std::string Where(const SourceFile& _file, const Include& _include) {
    return "src/" + _file.path + ":" + std::to_string(_include.line) + ": includes " +
           (_include.angled ? "<" + _include.name + ">" : "\"" + _include.name + "\"") + ": ";
}

// Returns one message per broken rule, in the order of the files and their includes; an empty list
// means that the tree keeps the rules. The paths must start at src/, as include names do, since
// the two are compared as strings.
std::vector<std::string> Violations(const std::vector<SourceFile>& _files) {
    // Platform headers that bring a third-party header with them, directly or
    // through another such header: only platform .cpp files may include them.
    std::map<std::string, const SourceFile*> byPath;
    for (const SourceFile& f : _files) byPath[f.path] = &f;
    std::set<std::string> backend;
    // Repeats until a pass adds nothing, because a header may be looked at before the one that
    // taints it. If a.h includes b.h and b.h includes a library, the first pass marks b.h, the
    // second a.h, and the third ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const SourceFile& f : _files) {
            // Headers already marked are skipped; otherwise they would set grew again in every
            // pass and the loop would not end. Source files are left out because nothing is
            // tainted through them.
            if (FirstPart(f.path) != "platform" || f.path.ends_with(".cpp") || backend.count(f.path)) continue;
            for (const Include& i : f.includes)
                if (IsThirdParty(i) || backend.count(i.name)) {
                    backend.insert(f.path);
                    grew = true;
                    break;
                }
        }
    }

    std::vector<std::string> out;
    for (const SourceFile& f : _files) {
        const std::string layer = FirstPart(f.path);
        for (const Include& i : f.includes) {
            if (IsThirdParty(i)) {
                if (layer == "game" || layer == "tooling")
                    out.push_back(Where(f, i) + layer + " reaches third-party libraries only through platform headers");
                // A third-party header has no layer and no file under src/, so the checks below do
                // not apply to it.
                continue;
            }
            // What is left in brackets is the standard library, which every layer may use.
            if (i.angled) continue;
            const std::string to = FirstPart(i.name);
            if (!MayInclude(layer, to)) {
                out.push_back(Where(f, i) + layer + " never includes " + to);
                // One report is enough for an include across a forbidden layer; going on could add
                // a second for the same line.
                continue;
            }
            // Platform headers that include such a header are not reported but marked themselves
            // by the loop above, so the ban reaches game and tooling through them. The app layer
            // is not held to it.
            if ((layer == "game" || layer == "tooling") && backend.count(i.name))
                out.push_back(Where(f, i) + "a platform header with a third-party header in it, for platform .cpp files only");
            if (layer == "platform" && to == "platform") {
                // A file directly in platform gives an empty folder name, which matches no row of
                // the table.
                const std::string from = PlatformFolder(f.path), into = PlatformFolder(i.name);
                for (const ForbiddenArrow& a : kForbiddenPlatformArrows)
                    if (from == a.from && into == a.to) out.push_back(Where(f, i) + a.why);
            }
            // An include this test would misread (relative to the file, say) must not pass unseen.
            if (!byPath.count(i.name)) out.push_back(Where(f, i) + "no such file under src/");
        }
    }
    return out;
}

std::vector<SourceFile> ReadTree(const std::filesystem::path& _src) {
    std::vector<SourceFile> files;
    // Every regular file is read, whatever its extension. The iterator throws if the directory
    // does not exist, so the caller checks that first.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_src)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The generic form has forward slashes on every system, as include names do; otherwise the
        // look-ups by path would miss.
        files.push_back({std::filesystem::relative(entry.path(), _src).generic_string(), ReadIncludes(text)});
    }
    // Directory order is unspecified, so sorting keeps the reports in the same order from run to
    // run.
    std::sort(files.begin(), files.end(), [](const SourceFile& _a, const SourceFile& _b) { return _a.path < _b.path; });
    return files;
}

struct ArrowCase {
    const char* what;
    const char* file;
    const char* text;
    const char* told;  // part of the one violation expected; empty: none
    // Set to false only to leave the included file out of the tree and so provoke the report of a
    // missing file.
    bool declared = true;  // the files it includes are in the tree
};

// Each rule, broken once in a small tree: the file of the case, a platform
// header that includes a library, and (empty) every file the case includes.
TEST(IncludeArrows, EachRuleCatchesItsBreak) {
    const ArrowCase cases[] = {
        {"game on platform", "game/core/a.cpp", "#include \"platform/core/vec3.h\"\n#include <vector>\n", ""},
        {"tooling on game", "tooling/watch/a.cpp", "#include \"game/core/a.h\"\n", ""},
        {"app on everything", "app/a.cpp", "#include \"tooling/a.h\"\n#include <unistd.h>\n", ""},
        {"platform on game", "platform/scene/a.cpp", "#include \"game/core/a.h\"\n", "platform never includes game"},
        {"platform on tooling", "platform/data/a.h", "  #  include \"tooling/a.h\"\n", "platform never includes tooling"},
        {"platform on app", "platform/a.cpp", "#include \"app/run_app.h\"\n", "platform never includes app"},
        {"game on tooling", "game/ui/a.cpp", "#include \"tooling/autopilot/autopilot.h\"\n", "game never includes tooling"},
        {"game on app", "game/a.h", "#include \"app/game_session.h\"\n", "game never includes app"},
        {"tooling on app", "tooling/a.cpp", "#include \"app/economy_report.h\"\n", "tooling never includes app"},
        {"game on a library", "game/harvest/a.cpp", "#include <nlohmann/json.hpp>\n", "game reaches third-party"},
        {"game on a system header", "game/save/a.cpp", "#include <unistd.h>\n", "game reaches third-party"},
        {"game on a vendored header", "game/ui/a.cpp", "#include \"stb_truetype.h\"\n", "game reaches third-party"},
        {"tooling on a library", "tooling/a.cpp", "#include <SDL.h>\n", "tooling reaches third-party"},
        {"game on a backend header", "game/a.cpp", "#include \"platform/render/gl_api.h\"\n",
         "a platform header with a third-party header in it"},
        {"platform cpp on a library", "platform/render/a.cpp", "#include <epoxy/gl.h>\n", ""},
        {"render on ui", "platform/render/a.cpp", "#include \"platform/ui/screen_ui.h\"\n", "the renderer never includes the ui"},
        {"input on ui", "platform/input/a.h", "#include \"platform/ui/button.h\"\n", "input never includes the ui"},
        {"ui on replay", "platform/ui/a.cpp", "#include \"platform/replay/input_timeline.h\"\n", "the ui never includes"},
        {"replay on ui", "platform/replay/a.cpp", "#include \"platform/ui/button.h\"\n", ""},
        {"ui on render", "platform/ui/a.cpp", "#include \"platform/render/canvas_draw_list.h\"\n", ""},
        {"a commented include", "platform/a.cpp", "// #include \"game/core/a.h\"\n", ""},
        {"a missing header", "app/a.cpp", "#include \"platform/core/nothing.h\"\n", "no such file", false},
    };
    for (const ArrowCase& c : cases) {
        // The case's file has to come first and the library header second, as the code below picks
        // them by index.
        std::vector<SourceFile> tree = {
            {c.file, ReadIncludes(c.text)},
            {"platform/render/gl_api.h", ReadIncludes("#include <epoxy/gl.h>\n")},
        };
        // Adds an empty file for each of our own headers the case includes, so that only the rule
        // under test can be broken. The library header is in the tree already, with the include
        // that matters.
        if (c.declared)
            for (const Include& i : tree[0].includes)
                if (!i.angled && IsLayer(FirstPart(i.name)) && i.name != tree[1].path) tree.push_back({i.name, {}});
        std::vector<std::string> found = Violations(tree);
        if (std::string(c.told).empty()) {
            EXPECT_TRUE(found.empty()) << c.what << ": " << (found.empty() ? "" : found[0]);
        } else {
            // Exactly one report: a second would mean that rules overlap. It is an assertion
            // because found[0] is read next.
            ASSERT_EQ(found.size(), 1u) << c.what;
            EXPECT_NE(found[0].find(c.told), std::string::npos) << c.what << ": " << found[0];
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test for the file and line.
            EXPECT_EQ(found[0].rfind("src/" + std::string(c.file) + ":1: includes", 0), 0u) << found[0];
        }
    }
}

// The whole of src/ as it stands.
TEST(IncludeArrows, TheSourceTreeKeepsTheArrows) {
    const char* dir = std::getenv("ORCHARD_SOURCE_DIR");
    // Must stop the test here, since a path cannot be made from a null pointer.
    ASSERT_NE(dir, nullptr) << "ORCHARD_SOURCE_DIR names the source tree (ctest sets it)";
    const std::filesystem::path src = std::filesystem::path(dir) / "src";
    ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
    std::vector<SourceFile> tree = ReadTree(src);
    // It has read the tree it names, includes and all.
    auto scene = std::find_if(tree.begin(), tree.end(), [](const SourceFile& _f) { return _f.path == "platform/scene/scene.cpp"; });
    // An empty or wrong tree would have no violations and pass unnoticed, so one file known to
    // have includes must be found.
    ASSERT_NE(scene, tree.end());
    EXPECT_FALSE(scene->includes.empty());
    // Each violation is a failure of its own, so a single run lists them all.
    for (const std::string& v : Violations(tree)) ADD_FAILURE() << v;
}

}  // namespace
}  // namespace orchard::test
