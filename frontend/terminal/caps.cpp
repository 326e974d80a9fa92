// caps.cpp - the terminfo question, on its own: <term.h> defines
// macros named like ordinary words (columns, lines) that no other file
// should see.
#include "frontend/terminal/caps.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/shown.h"

std::string TerminalCannotAddressCursor()
{
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set";
    const std::string term = "TERM=" + ShownValue(name);
    if (std::string_view(name) == "dumb") return term + " cannot move the cursor";
    int status = 0;
    if (setupterm(name, STDOUT_FILENO, &status) != OK) {
        // Status 1: terminfo knows the terminal and refuses it, a hardcopy
        // one (a printer, a teletype) or a generic one, and the entry it
        // loaded stays loaded. Otherwise terminfo does not know it, and it
        // is given the benefit of the doubt.
        if (cur_term == nullptr) return {};
        const bool hardcopy = tigetflag(const_cast<char*>("hc")) > 0;
        del_curterm(cur_term);
        if (status != 1) return {};
        return term + (hardcopy ? " is a hardcopy terminal" : " is a generic terminal") + ", which cannot move the cursor";
    }
    const char* move = tigetstr("cup");
    const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
    const bool hardcopy = tigetflag(const_cast<char*>("hc")) > 0;
    del_curterm(cur_term);
    if (hardcopy) return term + " is a hardcopy terminal, which cannot move the cursor";
    return addressable ? std::string() : term + " cannot move the cursor";
}

namespace {

// tigetflag gives 0 for an absent flag and -1 for a name that is no flag, so only a positive
// result counts.
bool Has(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

bool HasString(const char* name)
{
    const char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

}   // namespace

TerminalAbilities TerminalAbilitiesOf(const char* term, const char* colorTerm, bool noColour)
{
    using Colours = TerminalAbilities::Colours;
    const bool announced
        = colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0);
    TerminalAbilities abilities;
    abilities.colours = noColour ? Colours::None : announced ? Colours::TrueColour : Colours::Sixteen;
    abilities.bold = abilities.underline = abilities.reverse = true;
    int status = 0;
    if (term == nullptr || *term == '\0') return abilities;
    if (setupterm(term, STDOUT_FILENO, &status) != OK) {
        if (cur_term != nullptr) del_curterm(cur_term);   // an entry refused (a hardcopy one) is still loaded
        return abilities;
    }
    const int colours = tigetnum(const_cast<char*>("colors"));
    if (noColour)
        abilities.colours = Colours::None;
    else if (announced || Has("RGB") || Has("Tc"))
        abilities.colours = Colours::TrueColour;
    else if (colours >= 256)
        abilities.colours = Colours::Palette256;
    else if (colours >= 16)
        abilities.colours = Colours::Sixteen;
    else if (colours >= 8)
        abilities.colours = Colours::Eight;
    else
        abilities.colours = Colours::None;
    abilities.bold = HasString("bold");
    abilities.underline = HasString("smul");
    abilities.reverse = HasString("rev");
    abilities.boldBright = abilities.colours == Colours::Eight && abilities.bold;
    abilities.eraseInColour = Has("bce");
    abilities.tabStops = HasString("hts") && HasString("tbc") && HasString("ht");
    abilities.saveCursor = HasString("sc") && HasString("rc");
    const std::string name = term;
    const bool linuxConsole = name == "linux" || name.rfind("linux-", 0) == 0;
    abilities.blink = HasString("blink") && !linuxConsole;
    del_curterm(cur_term);
    return abilities;
}

TerminalAbilities TerminalAbilitiesFromEnvironment()
{
    const char* noColour = std::getenv("NO_COLOR");
    return TerminalAbilitiesOf(std::getenv("TERM"), std::getenv("COLORTERM"), noColour != nullptr && *noColour != '\0');
}
