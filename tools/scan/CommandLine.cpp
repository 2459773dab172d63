#include "tools/scan/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <ostream>

namespace quorvell::tools {

namespace {

constexpr const char* kDescription =
    "Lists the chat commands of Warcraft III maps: for each chat-event registration the\n"
    "map's trigger script makes, the player, the chat text and the exact-match flag, as\n"
    "the Quorvell window shows them.";

constexpr const char* kFooter =
    "PATH is a map (.w3x, .w3m), scanned as a map dropped on the window is; or a folder,\n"
    "walked for maps (links to folders are not followed), in the byte order of the paths.\n"
    "Several PATHs, or any folder, put the map's name before each tsv row.\n"
    "\n"
    "Formats: tsv (default): player TAB command TAB match, with \\\\ \\t \\n \\r escaped;\n"
    "  csv: RFC 4180 with the header map,player,command,match; jsonl: one object per row,\n"
    "  {\"map\",\"player\",\"command\",\"match\"}, then {\"map\",\"status\",\"rows\"} per map.\n"
    "  A map is ok, \"no script\", \"not a map\" or \"unreadable\"; tsv and csv name the\n"
    "  ones that are not ok on standard error.\n"
    "\n"
    "Exit status: 0 done (also without rows), 1 some input could not be read, 2 usage\n"
    "error or no usable archive library.";

} // namespace

std::variant<ScanOptions, int> parseCommandLine(const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err) {
    ScanOptions options;
    CLI::App app(kDescription, "quorvell-scan");
    app.footer(kFooter);
    app.get_formatter()->column_width(24);
    app.allow_windows_style_options(false); // "/x" is a path, not an option

    bool script = false;
    bool text = false;
    auto* scriptFlag =
        app.add_flag("--script", script, "each PATH is a script file as a map stores it (UTF-8)");
    auto* textFlag =
        app.add_flag("--text", text, "each PATH is a script file already in the ANSI code page");
    scriptFlag->excludes(textFlag);
    app.add_flag("--utf8", options.utf8,
                 "tsv: write the cells in UTF-8 instead of the ANSI code page (936)");
    const std::map<std::string, OutputFormat> formats{
        {"tsv", OutputFormat::tsv}, {"csv", OutputFormat::csv}, {"jsonl", OutputFormat::jsonl}};
    app.add_option("--format", options.format, "tsv, csv or jsonl")
        ->transform(CLI::CheckedTransformer(formats))
        ->option_text("FORMAT");
    app.add_option("-j,--jobs", options.jobs, "maps scanned at once (default: one per processor)")
        ->check(CLI::PositiveNumber)
        ->option_text("N");
    app.add_flag("-q,--quiet", options.quiet, "no progress line on the terminal");
    app.add_option("PATH", options.paths, "maps, folders of maps, or script files")
        ->required()
        ->option_text("...");

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "quorvell-scan: " << e.what() << "\n"
            << "Usage: quorvell-scan [OPTIONS] PATH...   (quorvell-scan --help tells more)\n";
        return 2;
    }
    options.kind = script ? InputKind::utf8Script : text ? InputKind::ansiText : InputKind::map;
    return options;
}

} // namespace quorvell::tools
