// The setup program's command line (see command_line.h).
//
// Each argument is split once, at its first "=", into a name and a value;
// the name is looked up in a table that says whether the option takes a
// value, and the option's handler checks the value and writes the record.
// The mode's dependency on /DIR is checked after the last argument, since
// the two may come in either order.
#include "installer/imisc/command_line.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// Folds ASCII capitals only. Every other byte, including non-ASCII letters, is left as it is and
// so must match exactly.
char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal length first, then byte by byte with case folded. For example, "DIR" matches "dir", but
// "dirs" does not.
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

enum class Option {
  silent,
  very_silent,
  dir,
  existing,
  carry,
  no_carry,
  overwrite_options,
  suppress_message_boxes,
  log,
  no_docs,
  no_cancel,
  help,
  uninstall,
  cleanup,
  parent
};

enum class ValueRule { none, required, optional };

struct OptionEntry {
  std::string_view name;
  Option option;
  ValueRule value;
};

/* option name => option, whether it takes a value */
constexpr OptionEntry option_table[] = {
    {"silent", Option::silent, ValueRule::none},
    {"verysilent", Option::very_silent, ValueRule::none},
    {"dir", Option::dir, ValueRule::required},
    {"existing", Option::existing, ValueRule::required},
    {"carry", Option::carry, ValueRule::required},
    {"nocarry", Option::no_carry, ValueRule::none},
    {"overwriteoptions", Option::overwrite_options, ValueRule::required},
    {"suppressmsgboxes", Option::suppress_message_boxes, ValueRule::none},
    {"log", Option::log, ValueRule::optional},
    {"nodocs", Option::no_docs, ValueRule::none},
    {"nocancel", Option::no_cancel, ValueRule::none},
    {"help", Option::help, ValueRule::none},
    {"?", Option::help, ValueRule::none},
    {"uninstall", Option::uninstall, ValueRule::optional},
    {"cleanup", Option::cleanup, ValueRule::required},
    {"parent", Option::parent, ValueRule::required},
};

// A linear search that returns the first entry whose name matches, case ignored. "help" and "?"
// both lead to Option::help; a name that is not in the table gives null.
const OptionEntry* find_option(std::string_view name) {
  for (const OptionEntry& entry : option_table) {
    if (same_word(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Reads "options,scripts,phonebook" (any subset, any order) into the three
// carry flags; false for an unknown or empty item.
bool read_carry_list(std::string_view list, CommandLine& out) {
  // The flags are gathered locally so that a bad list leaves out's carry flags untouched.
  bool options = false, scripts = false, phonebook = false;
  while (true) {
    // Without a comma the item is the rest of the list. An empty item, as in "options,,scripts" or
    // a trailing comma, matches no word and fails the list. A repeated item is accepted.
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (same_word(item, "options")) {
      options = true;
    } else if (same_word(item, "scripts")) {
      scripts = true;
    } else if (same_word(item, "phonebook")) {
      phonebook = true;
    } else {
      return false;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // All three flags are overwritten, so a later /CARRY replaces an earlier one or a /NOCARRY. For
  // example, "/NOCARRY /CARRY=scripts" carries the scripts only.
  out.carry_options = options;
  out.carry_scripts = scripts;
  out.carry_phonebook = phonebook;
  return true;
}

// Applies one recognised option whose value has been checked against its
// value rule; returns the option's own verdict on the value.
CommandLineError apply_option(Option option, const CommandLineArgument& argument, std::string_view value,
                              CommandLine& out) {
  switch (option) {
    case Option::silent:
      // /SILENT never lowers /VERYSILENT: "/VERYSILENT /SILENT" stays very silent, whatever the
      // order.
      if (out.mode == RunMode::interactive) out.mode = RunMode::silent;
      break;
    case Option::very_silent:
      out.mode = RunMode::very_silent;
      break;
    case Option::dir:
      out.destination.assign(value);
      out.destination_given = true;
      // Kept for validation, which must know whether the path as typed fits the ANSI code page.
      out.destination_ansi = argument.ansi;
      break;
    case Option::existing:
      out.existing.assign(value);
      out.existing_given = true;
      out.existing_ansi = argument.ansi;
      break;
    case Option::carry:
      if (!read_carry_list(value, out)) return CommandLineError::bad_value;
      out.carry_given = true;
      break;
    case Option::no_carry:
      out.carry_given = true;
      // Sets carry_given, so the defaults the dialog would offer no longer apply. A later /CARRY
      // can still turn items back on.
      out.carry_options = out.carry_scripts = out.carry_phonebook = false;
      break;
    case Option::overwrite_options:
      if (same_word(value, "yes")) {
        out.overwrite_options = true;
      } else if (same_word(value, "no")) {
        out.overwrite_options = false;
      } else {
        return CommandLineError::bad_value;
      }
      break;
    case Option::suppress_message_boxes:
      out.suppress_message_boxes = true;
      break;
    case Option::log:
      // The name would have lost the characters the code page lacks: the
      // log would land in another file than the one asked for.
      if (!argument.ansi) return CommandLineError::bad_value;
      out.log_given = true;
      out.log_file.assign(value);
      break;
    case Option::no_docs:
      out.no_docs = true;
      break;
    case Option::no_cancel:
      out.no_cancel = true;
      break;
    case Option::help:
      out.help = true;
      break;
    case Option::uninstall:
      // A bare /UNINSTALL assigns an empty value, so uninstall_dir is empty, while
      // /UNINSTALL="path" stores the path.
      out.uninstall = true;
      out.uninstall_dir.assign(value);
      break;
    case Option::cleanup:
      out.cleanup_dir.assign(value);
      break;
    // The required rule guarantees at least one character. Checking the bound after each digit
    // keeps the 64-bit value far from overflow: "4294967295" is accepted, "4294967296" or "12a"
    // give bad_value.
    case Option::parent: {
      std::uint64_t id = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return CommandLineError::bad_value;
        id = id * 10 + static_cast<unsigned>(c - '0');
        if (id > 0xFFFFFFFFu) return CommandLineError::bad_value;
      }
      out.parent_process = static_cast<unsigned>(id);
      break;
    }
  }
  return CommandLineError::none;
}

// Only the first "=" splits. "/dir=C:\a=b" gives the name "dir" and the value "C:\a=b". A lone "/"
// leaves an empty name, which matches no option.
CommandLineError read_argument(const CommandLineArgument& argument, CommandLine& out) {
  std::string_view text = argument.text;
  if (text.empty() || (text[0] != '/' && text[0] != '-')) return CommandLineError::unknown_option;
  text.remove_prefix(1);
  const std::size_t equals = text.find('=');
  const bool has_value = equals != std::string_view::npos;
  const std::string_view name = text.substr(0, equals);
  const std::string_view value = has_value ? text.substr(equals + 1) : std::string_view{};

  const OptionEntry* entry = find_option(name);
  if (entry == nullptr) return CommandLineError::unknown_option;
  // "/LOG" alone passes the optional rule, but "/LOG=" is refused as a missing value. "/NODOCS=x"
  // is refused because that option takes none.
  switch (entry->value) {
    case ValueRule::none:
      if (has_value) return CommandLineError::unexpected_value;
      break;
    case ValueRule::required:
      if (value.empty()) return CommandLineError::missing_value;
      break;
    case ValueRule::optional:
      if (has_value && value.empty()) return CommandLineError::missing_value;
      break;
  }
  return apply_option(entry->option, argument, value, out);
}

}  // namespace

// Every argument is read even after an error, and the record keeps what the valid ones set. The
// verdict reports only the first error and the text of the argument that caused it.
CommandLineVerdict parse_command_line(std::span<const CommandLineArgument> arguments, CommandLine& out) {
  CommandLineVerdict verdict;
  const CommandLineArgument* mode_argument = nullptr;  // the one that set the mode, for destination_required
  for (const CommandLineArgument& argument : arguments) {
    // Compared after the argument, so mode_argument ends as the last argument that actually
    // changed the mode. In "/SILENT /VERYSILENT" that is /VERYSILENT, which then names itself in
    // the message.
    const RunMode mode_before = out.mode;
    const CommandLineError error = read_argument(argument, out);
    if (error != CommandLineError::none) {
      if (verdict.error == CommandLineError::none) verdict = {error, argument.text};
    } else if (out.mode != mode_before) {
      mode_argument = &argument;
    }
  }
  // Help wins over everything, and any argument error is dropped with an empty verdict.
  if (out.help) return {};
  // Removal needs no destination: /UNINSTALL or a non-empty /CLEANUP exempts a silent run from
  // /DIR.
  const bool removes = out.uninstall || !out.cleanup_dir.empty();
  // Only checked when no argument failed, because the first argument error takes precedence. The
  // check comes after the loop since /DIR may follow the mode option.
  if (verdict.error == CommandLineError::none && out.mode != RunMode::interactive && !out.destination_given &&
      !removes) {
    verdict = {CommandLineError::destination_required, mode_argument->text};
  }
  return verdict;
}

// Fills the error's format with the argument's text. For example, "/foo" gives "unknown option
// /foo", and "/VERYSILENT" without /DIR gives "/VERYSILENT needs /DIR=\"path\"".
std::string command_line_error_text(const CommandLineVerdict& verdict) {
  const char* format = nullptr;
  switch (verdict.error) {
    case CommandLineError::none:
      return {};
    case CommandLineError::unknown_option:
      format = "unknown option %s";
      break;
    case CommandLineError::missing_value:
      format = "%s needs a value";
      break;
    case CommandLineError::unexpected_value:
      format = "%s takes no value";
      break;
    case CommandLineError::bad_value:
      format = "bad value in %s";
      break;
    case CommandLineError::destination_required:
      format = "%s needs /DIR=\"path\"";
      break;
  }
  const char* argument = verdict.argument.c_str();
  const int length = std::snprintf(nullptr, 0, format, argument);
  // A formatting failure yields an empty text, as the none case does.
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, argument);
  return text;
}

// The exit codes listed here match the values of ExitCode, removal sharing 0 with installed.
const char* command_line_usage() {
  // At most 79 characters a line: a console window of 80 columns wraps none.
  return "Usage: vok-setup [options]\n"
         "\n"
         "Installs VOK from the archive beside this program. Options may be written\n"
         "in any letter case and begin with \"-\" as well as \"/\". Without /SILENT or\n"
         "/VERYSILENT the setup dialog opens as usual.\n"
         "\n"
         "  /SILENT                no dialog: a progress window with a Cancel button\n"
         "  /VERYSILENT            no window at all\n"
         "  /DIR=\"path\"            destination (required with /SILENT or /VERYSILENT)\n"
         "  /EXISTING=\"path\"       earlier installation to carry settings over from\n"
         "  /CARRY=options,scripts,phonebook  carry over only the items listed\n"
         "  /NOCARRY               carry nothing over\n"
         "  /OVERWRITEOPTIONS=yes|no  answer to the overwrite questions (default no)\n"
         "  /SUPPRESSMSGBOXES      no message box: questions take their default answer\n"
         "  /LOG, /LOG=\"file\"      where the installation log goes (default below)\n"
         "  /NODOCS                no question about the documentation\n"
         "  /NOCANCEL              no Cancel button in the /SILENT progress window\n"
         "  /HELP, /?              this text\n"
         "  /UNINSTALL, /UNINSTALL=\"path\"  remove the installation instead (default: the\n"
         "                         one this program belongs to, else the registered one)\n"
         "\n"
         "/EXISTING defaults to the profile's HomePath when that holds a settings file.\n"
         "/CARRY defaults to every item the dialog would offer. The log's default file\n"
         "is \"VOK Setup Log YYYY-MM-DD #NNN.txt\" in the user's temporary folder.\n"
         "\n"
         "Exit codes (an interactive installation always exits 0):\n"
         "  0  installed (uninstall: removed)\n"
         "  1  command line refused\n"
         "  2  no archive beside the program\n"
         "  3  refused before extracting (validation, space, the archive's members\n"
         "     or names)\n"
         "  4  failed during the installation, changes rolled back (uninstall: failed)\n"
         "  5  cancelled, changes rolled back (uninstall: cancelled)\n"
         "  6  failed and the rollback itself failed (the log says what is left)\n";
}
