// One check for "loading was refused": the error names the file and the
// reason, and the live list is as it was.
#pragma once

#include "engine/GSystem.h"

#include <cstdio>
#include <exception>
#include <string>

// Every live body, exactly: its record's address, name, colour and numbers.
inline std::string LiveListText(const TGSystem& System)
{
    std::string Text;
    char Line[256];
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        std::snprintf(Line, sizeof Line, "%p %08X %a %a %a %a %a %a ", static_cast<const void*>(&B),
                      static_cast<unsigned>(B.Color), B.Mass, B.Diameter, B.PosX, B.PosY, B.SpeedX, B.SpeedY);
        Text += Line + B.Name + "\n";
    }
    return Text;
}

// Runs Load, which has to refuse File: it must throw an exception whose
// message names File in double quotes and holds Reason, and leave the live
// list of System unchanged. Returns what went wrong, or an empty text.
template <typename Fn>
std::string LoadingRefused(const TGSystem& System, const std::string& File, const std::string& Reason, Fn Load)
{
    const std::string Before = LiveListText(System);
    std::string Message;
    try {
        Load();
        return "the file was accepted";
    } catch (const std::exception& Error) {
        Message = Error.what();
    }
    std::string Problems;
    if (Message.find("\"" + File + "\"") == std::string::npos)
        Problems += "the message does not name the file: " + Message + "\n";
    if (Message.find(Reason) == std::string::npos)
        Problems += "the message does not give the reason \"" + Reason + "\": " + Message + "\n";
    if (LiveListText(System) != Before)
        Problems += "the live list changed\n";
    return Problems;
}
