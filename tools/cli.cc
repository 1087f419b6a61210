/*
 * Turns an argument list into one of five orvpack commands and an exit code, printing into two
 * strings rather than to the console. RunOrvpack picks the command by the first argument. Each
 * command calls Parse from index 1 with the options it allows, reads single values through
 * Parsed::One, converts every path with CorePath, and hands a request to the build, inspect,
 * extract or generate code. Findings from that code pass through Report, which prints them and
 * turns any error into kExitError, while a malformed line goes through Usage to kExitUsage.
 */
#include "tools/cli.h"

#include <charconv>
#include <map>
#include <optional>
#include <string_view>

#include "myutils/MyUtils.h"
#include "tools/build.h"
#include "tools/extract.h"
#include "tools/generate.h"
#include "tools/inspect.h"
#include "tools/signature.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

// Printed to err after every usage problem, and to out on its own for help.
constexpr char kUsage[] =
    "usage:\n"
    "  orvpack build --stub <exe> --files <folder> --setup <setup.ini> [--pre <file>]... "
    "-o <package>\n"
    "  orvpack list <package>\n"
    "  orvpack check <package>\n"
    "  orvpack check --setup <setup.ini> --files <folder> [--pre <file>]...\n"
    "  orvpack extract <package> <folder>\n"
    "  orvpack generate --count <files> --max-size <bytes> [--seed <n>] [--per-folder <n>] "
    "[--change-seed <n> [--change-every <n>]] [--stub <exe>] -o <package>\n";

/// A command line split into options (each may repeat) and plain arguments.
struct Parsed {
  // Maps an option name to its values in command-line order; a repeated option keeps every value.
  std::map<std::string, std::vector<std::string>> options;
  std::vector<std::string> plain;
  std::string problem;  // empty when the line parsed

  // Null when the option is absent and also when it was given more than once, so a command wanting
  // one value treats a repeat like a missing option; "--stub s --stub t" fails build this way.
  const std::string* One(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() || it->second.size() != 1 ? nullptr : &it->second[0];
  }
  // True even for a repeated option, which lets Generate tell an absent option from one that was
  // given but is unusable.
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

/// Every option takes a value. Only the options a command knows are allowed.
Parsed Parse(const std::vector<std::string>& args, size_t from,
             std::initializer_list<std::string_view> known) {
  Parsed p;
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" counts as a plain argument, not an option.
    if (!a.starts_with("-") || a == "-") {
      p.plain.push_back(a);
      continue;
    }
    bool allowed = false;
    // Commands that pass no known names, as list and extract do, reject every option.
    for (std::string_view k : known) allowed |= a == k;
    if (!allowed) {
      p.problem = "unknown option " + a;
      return p;
    }
    if (i + 1 >= args.size()) {
      p.problem = a + " needs a value";
      return p;
    }
    // The next argument is taken as the value even if it starts with '-', so "-o --stub" names an
    // output called "--stub".
    p.options[a].push_back(args[++i]);
  }
  return p;
}

/// A path argument as the core names it; nullopt (with a message) when it
/// cannot be named in Shift-JIS.
std::optional<std::string> CorePath(const std::string& arg, std::string& err) {
  // Only a message is appended here; callers return kExitUsage without adding the usage text.
  std::optional<std::string> core = ArgumentToCore(arg);
  if (!core) {
    err += "orvpack: " + arg + ": the path cannot be written in Shift-JIS\n";
    return std::nullopt;
  }
  return ToBackslashes(*core);
}

std::optional<uint64_t> Number(const std::string* text) {
  uint64_t value = 0;
  // Accepts only decimal digits that fill the whole text and fit in 64 bits; a null pointer
  // (option absent or repeated), empty text, a sign, trailing characters or overflow all give
  // nullopt.
  if (!text || text->empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

int Usage(std::string& err, const std::string& problem) {
  // With an empty problem only the usage text is printed, as for a bare "list".
  if (!problem.empty()) err += "orvpack: " + problem + "\n";
  err += kUsage;
  return kExitUsage;
}

/// Prints findings and a count; the exit code they call for.
int Report(const Findings& findings, std::string& stream, bool summary) {
  size_t errors = 0, warnings = 0;
  for (const Finding& f : findings) {
    stream += FormatFinding(f) + "\n";
    (f.severity == Severity::kError ? errors : warnings) += 1;
  }
  // For example one error and two warnings print "1 error, 2 warnings".
  if (summary)
    stream += std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
              std::to_string(warnings) + (warnings == 1 ? " warning\n" : " warnings\n");
  // Warnings alone keep kExitOk.
  return errors ? kExitError : kExitOk;
}

/// The values of a repeatable path option, converted; false on a bad path.
bool CorePaths(const Parsed& p, const std::string& name, std::vector<std::string>& paths,
               std::string& err) {
  auto it = p.options.find(name);
  // An absent option is no failure and leaves paths untouched; on a bad path the loop stops and
  // the paths already appended stay.
  if (it == p.options.end()) return true;
  for (const std::string& arg : it->second) {
    std::optional<std::string> core = CorePath(arg, err);
    if (!core) return false;
    paths.push_back(*core);
  }
  return true;
}

int Build(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Parsed p = Parse(args, 1, {"--stub", "--files", "--setup", "--pre", "-o"});
  if (!p.problem.empty()) return Usage(err, p.problem);
  const std::string *stub = p.One("--stub"), *files = p.One("--files"),
                    *setup = p.One("--setup"), *output = p.One("-o");
  if (!stub || !files || !setup || !output || !p.plain.empty())
    return Usage(err, "build needs --stub, --files, --setup and -o once each");
  BuildRequest request;
  // All four paths are converted before any is tested, so each one that cannot be written gets its
  // own message.
  std::optional<std::string> s = CorePath(*stub, err), f = CorePath(*files, err),
                             u = CorePath(*setup, err), o = CorePath(*output, err);
  if (!s || !f || !u || !o || !CorePaths(p, "--pre", request.pre, err)) return kExitUsage;
  request.stub = *s, request.files = *f, request.setup = *u, request.output = *o;
  Findings findings;
  bool built = BuildPackage(request, findings);
  // Findings go to err without a count, so warnings such as an unlisted --pre file show even when
  // the package is written.
  Report(findings, err, false);
  // The package counts as written only when BuildPackage succeeds and no finding is an error.
  if (!built || HasError(findings)) {
    err += "orvpack: no package written\n";
    return kExitError;
  }
  // Names the output as it was typed, not its converted form.
  out += "wrote " + *output + "\n";
  return kExitOk;
}

int List(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Parsed p = Parse(args, 1, {});
  // p.problem is empty when only the number of plain arguments is wrong, so then only the usage
  // text appears.
  if (!p.problem.empty() || p.plain.size() != 1) return Usage(err, p.problem);
  std::optional<std::string> path = CorePath(p.plain[0], err);
  if (!path) return kExitUsage;
  PackageView package;
  SetupValues setup;
  Findings findings;
  if (!LoadPackage(*path, package, setup, findings)) {
    Report(findings, err, false);
    return kExitError;
  }
  for (const std::string& line : ListPackage(package, setup)) out += line + "\n";
  // The listing stands, but a package the installer cannot use is an error.
  return Report(findings, err, false);
}

int Check(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Parsed p = Parse(args, 1, {"--setup", "--files", "--pre"});
  if (!p.problem.empty()) return Usage(err, p.problem);
  Findings findings;
  // Exactly one plain argument and no options selects the package form; anything else, a package
  // plus --pre included, is taken as the sources form and fails its test there.
  if (p.plain.size() == 1 && p.options.empty()) {
    std::optional<std::string> path = CorePath(p.plain[0], err);
    if (!path) return kExitUsage;
    CheckPackageFile(*path, findings);
    // The signature line is printed only when the package tail can be read; the file findings are
    // collected either way.
    if (std::optional<PackageTail> tail = ReadPackageTail(*path)) {
      out += DescribeSignature(*tail) + "\n";
      CheckPackageTail(*tail, findings);
    }
  } else {
    const std::string *setup = p.One("--setup"), *files = p.One("--files");
    if (!setup || !files || !p.plain.empty())
      return Usage(err, "check needs a package, or --setup and --files");
    std::optional<std::string> s = CorePath(*setup, err), f = CorePath(*files, err);
    std::vector<std::string> pre;
    if (!s || !f || !CorePaths(p, "--pre", pre, err)) return kExitUsage;
    CheckSources(*s, *f, pre, findings);
  }
  // Unlike the other commands, check sends its findings and the count to out, as they are its
  // result.
  return Report(findings, out, true);
}

int Extract(const std::vector<std::string>& args, std::string&, std::string& err) {
  Parsed p = Parse(args, 1, {});
  if (!p.problem.empty() || p.plain.size() != 2) return Usage(err, p.problem);
  std::optional<std::string> package = CorePath(p.plain[0], err),
                             folder = CorePath(p.plain[1], err);
  if (!package || !folder) return kExitUsage;
  Findings findings;
  bool done = ExtractPackage(*package, *folder, findings);
  // The findings set the code only when extraction finished; a failed extraction is kExitError
  // even without an error finding.
  int code = Report(findings, err, false);
  return done ? code : kExitError;
}

int Generate(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Parsed p = Parse(args, 1, {"--count", "--max-size", "--seed", "--per-folder", "--change-seed",
                                "--change-every", "--stub", "-o"});
  if (!p.problem.empty()) return Usage(err, p.problem);
  GenerateRequest request;
  std::optional<uint64_t> count = Number(p.One("--count")), size = Number(p.One("--max-size"));
  const std::string* output = p.One("-o");
  // The limits are tested before the narrowing casts below, so those cannot truncate; 16u << 20 is
  // 16,777,216 bytes.
  if (!count || !size || !output || !p.plain.empty() || *count > 60000 || *size > 16u << 20)
    return Usage(err, "generate needs --count (up to 60000), --max-size (up to 16 MiB) and -o");
  request.files = static_cast<uint32_t>(*count);
  request.max_size = static_cast<uint32_t>(*size);
  if (p.Has("--seed")) {
    std::optional<uint64_t> seed = Number(p.One("--seed"));
    // Reached when the option is repeated or its value is not a number.
    if (!seed) return Usage(err, "--seed needs a number");
    request.seed = *seed;
  }
  if (p.Has("--per-folder")) {
    std::optional<uint64_t> per = Number(p.One("--per-folder"));
    if (!per || *per == 0 || *per > 60000) return Usage(err, "--per-folder needs 1 to 60000");
    request.per_folder = static_cast<uint32_t>(*per);
  }
  if (p.Has("--change-seed")) {
    std::optional<uint64_t> seed = Number(p.One("--change-seed"));
    if (!seed) return Usage(err, "--change-seed needs a number");
    request.change_seed = *seed;
  }
  if (p.Has("--change-every")) {
    std::optional<uint64_t> every = Number(p.One("--change-every"));
    // Tested after the --change-seed block so request.change_seed already holds what that option
    // set; without it --change-every is a usage error.
    if (!request.change_seed || !every || *every == 0 || *every > 60000)
      return Usage(err, "--change-every needs --change-seed and 1 to 60000");
    request.change_every = static_cast<uint32_t>(*every);
  }
  // The output path is converted only after every number has passed.
  std::optional<std::string> o = CorePath(*output, err);
  if (!o) return kExitUsage;
  request.output = *o;
  if (const std::string* stub = p.One("--stub")) {
    std::optional<std::string> s = CorePath(*stub, err);
    if (!s) return kExitUsage;
    request.stub = *s;
  }
  Findings findings;
  bool done = GeneratePackage(request, findings);
  int code = Report(findings, err, false);
  if (done) out += "wrote " + *output + "\n";
  // A failed generation is kExitError whatever the findings say; otherwise the findings decide.
  return done ? code : kExitError;
}

}  // namespace

int RunOrvpack(const std::vector<std::string>& args, std::string& out, std::string& err) {
  // An empty line prints only the usage text.
  if (args.empty()) return Usage(err, "");
  const std::string& command = args[0];
  // Each handler gets the full list and parses from index 1, past the command name.
  if (command == "build") return Build(args, out, err);
  if (command == "list") return List(args, out, err);
  if (command == "check") return Check(args, out, err);
  if (command == "extract") return Extract(args, out, err);
  if (command == "generate") return Generate(args, out, err);
  if (command == "--help" || command == "-h" || command == "help") {
    out += kUsage;
    return kExitOk;
  }
  return Usage(err, "unknown command " + command);
}

}  // namespace orvpack
