/*
 * Turns the scanner's arguments into ScanOptions with CLI11, or into an exit status when the
 * command line ends the run. --help writes the help text to `out` and gives 0. A parse error
 * writes the message and a usage line to `err` and gives 2. The long description and footer are
 * the help's prose. --script and --text pick the input kind after parsing, and --deep cannot be
 * combined with --text.
 */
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
    "With --deep each row also has kind, function (the enclosing one), line (in the\n"
    "script), case (\"any\" when the message is lower-cased before the comparison), players\n"
    "(1-based numbers of the players who can type it, joined by commas in tsv and csv, an\n"
    "array in jsonl; empty when unknown), reachable (false for code that never runs) and\n"
    "handler (the function the chat event's trigger runs). Kinds: registered (a chat\n"
    "event's text), compared (the whole message is compared with it), prefix (its start\n"
    "or first word is), part (a later piece is), dispatch (a registration where commands\n"
    "enter, \"\" or one whose handler compares the message: no command of its own).\n"
    "--script files ending in .lua are read as Lua.\n"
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
    // With Windows-style options off, an argument such as "/maps" stays a PATH.
    app.allow_windows_style_options(false); // "/x" is a path, not an option

    bool script = false;
    bool text = false;
    auto* scriptFlag =
        app.add_flag("--script", script, "each PATH is a script file as a map stores it (UTF-8)");
    auto* textFlag =
        app.add_flag("--text", text, "each PATH is a script file already in the ANSI code page");
    // --script and --text exclude each other, so at most one of them is set when the input kind is
    // chosen below.
    scriptFlag->excludes(textFlag);
    app.add_flag("--utf8", options.utf8,
                 "tsv: write the cells in UTF-8 instead of the ANSI code page (936)");
    app.add_flag("--deep", options.deep,
                 "every command the script answers to, not only the window's rows: the chat\n"
                 "message and the texts followed through functions, arrays, tables and\n"
                 "triggers, the string table, and Lua scripts (rows in UTF-8, with kind,\n"
                 "function, line, case, players, reachable, handler)")
        ->excludes(textFlag);
    // The transformer maps the three names onto OutputFormat. Any other name is a parse error and
    // gives status 2.
    const std::map<std::string, OutputFormat> formats{
        {"tsv", OutputFormat::tsv}, {"csv", OutputFormat::csv}, {"jsonl", OutputFormat::jsonl}};
    app.add_option("--format", options.format, "tsv, csv or jsonl")
        ->transform(CLI::CheckedTransformer(formats))
        ->option_text("FORMAT");
    // PositiveNumber rejects 0, so a jobs value of 0 (one per processor) can only come from the
    // default.
    app.add_option("-j,--jobs", options.jobs, "maps scanned at once (default: one per processor)")
        ->check(CLI::PositiveNumber)
        ->option_text("N");
    app.add_flag("-q,--quiet", options.quiet, "no progress line on the terminal");
    // Without at least one PATH the run is a usage error.
    app.add_option("PATH", options.paths, "maps, folders of maps, or script files")
        ->required()
        ->option_text("...");

    // CLI11's vector overload of parse takes the arguments from the back, so the list is reversed
    // first.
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
    // Neither flag means a map.
    options.kind = script ? InputKind::utf8Script : text ? InputKind::ansiText : InputKind::map;
    return options;
}

} // namespace quorvell::tools
