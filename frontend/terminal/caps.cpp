// caps.cpp - the terminfo question, on its own: <term.h> defines
// macros named like ordinary words (columns, lines) that no other file
// should see.
#include "frontend/terminal/caps.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

std::string TerminalCannotAddressCursor()
{
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set";
    const std::string term = name;
    if (term == "dumb") return "TERM=dumb cannot move the cursor";
    int status = 0;
    if (setupterm(name, STDOUT_FILENO, &status) != OK) return {};
    const char* move = tigetstr("cup");
    const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addressable ? std::string() : "TERM=" + term + " cannot move the cursor";
}

namespace {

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
    if (term == nullptr || *term == '\0' || setupterm(term, STDOUT_FILENO, &status) != OK) return abilities;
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
