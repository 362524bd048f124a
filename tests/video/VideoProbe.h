// What ffprobe, a standard player's reader, finds in a video: the codec,
// the size and the frames it decodes, as "h264,640,480,120".
#pragma once

#include <cstdio>
#include <string>

inline std::string ProbeVideo(const std::string& Path)
{
    const std::string Command = std::string(KELVARA_FFPROBE) +
                                " -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                                Path + "' 2>&1";
    std::string Text;
    if (std::FILE* Pipe = ::popen(Command.c_str(), "r")) {
        char Buffer[256];
        while (std::fgets(Buffer, sizeof Buffer, Pipe) != nullptr)
            Text += Buffer;
        ::pclose(Pipe);
    }
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == ','))
        Text.pop_back();
    return Text;
}
