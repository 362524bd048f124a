/*
 * Feeds pictures through libswscale for colour conversion, libavcodec for compression and
 * libavformat for the container, whose bytes leave through WritePacket and SeekFile on a
 * descriptor opened by the constructor. The constructor sets up the whole chain and writes the
 * container's header, so Add can be called straight away. Add and Finish both hand work to the
 * codec and then call Drain, which moves finished packets to the muxer. Finish has to come last,
 * because it flushes the codec, writes the trailer and closes the descriptor. Failures surface as
 * std::runtime_error carrying the path.
 */
#include "video/VideoEncoder.h"

#include "files/OpenRegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Encoders are looked up by name rather than by codec, because the options the constructor sets
// belong to these two implementations.
const char* EncoderName(TVideoKind Kind)
{
    return Kind == TVideoKind::Mp4 ? "libx264" : "libvpx-vp9";
}

std::string AvText(int Code)
{
    char Text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Code, Text, sizeof Text);
    return Text;
}

// The file goes through a descriptor opened here, so that the muxer never
// opens a name itself (and never follows a link planted there).
int WritePacket(void* Opaque, std::uint8_t* Data, int Size)
{
    const int Fd = *static_cast<int*>(Opaque);
    int Done = 0;
    // write may take fewer bytes than asked, so the loop goes on from Done until the whole block
    // is out; a signal that interrupts it just means another try.
    while (Done < Size) {
        const ssize_t Wrote = ::write(Fd, Data + Done, static_cast<std::size_t>(Size - Done));
        if (Wrote < 0 && errno == EINTR)
            continue;
        if (Wrote <= 0)
            return AVERROR(errno != 0 ? errno : EIO);
        Done += static_cast<int>(Wrote);
    }
    return Size;
}

std::int64_t SeekFile(void* Opaque, std::int64_t Offset, int Whence)
{
    const int Fd = *static_cast<int*>(Opaque);
    // The library asks for the file's size here, not for a move, so the position is put back after
    // measuring; otherwise the next write would land at the end.
    if (Whence == AVSEEK_SIZE) {
        const off_t Here = ::lseek(Fd, 0, SEEK_CUR);
        const off_t End = ::lseek(Fd, 0, SEEK_END);
        ::lseek(Fd, Here, SEEK_SET);
        return End;
    }
    // AVSEEK_FORCE is a flag of FFmpeg's own that lseek does not know, so it is masked off and
    // leaves a plain SEEK_ value.
    const off_t At = ::lseek(Fd, static_cast<off_t>(Offset), Whence & ~AVSEEK_FORCE);
    return At < 0 ? AVERROR(errno) : At;
}

} // namespace

bool VideoKindOf(const std::string& Path, TVideoKind& Kind)
{
    std::string Lower = Path;
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
    const auto EndsWith = [&](const char* End) {
        const std::size_t N = std::strlen(End);
        // The size must be strictly greater, so a path that is nothing but ".mp4" is refused. For
        // "a.MP4", 5 > 4 and the comparison starts at index 1. On refusal Kind keeps its old
        // value.
        return Lower.size() > N && Lower.compare(Lower.size() - N, N, End) == 0;
    };
    if (EndsWith(".mp4"))
        Kind = TVideoKind::Mp4;
    else if (EndsWith(".webm"))
        Kind = TVideoKind::WebM;
    else
        return false;
    return true;
}

bool CanEncode(TVideoKind Kind)
{
    return avcodec_find_encoder_by_name(EncoderName(Kind)) != nullptr;
}

TVideoKind PreferredVideoKind()
{
    // WebM is returned without a check of its own encoder, so the constructor may still refuse it.
    return CanEncode(TVideoKind::Mp4) ? TVideoKind::Mp4 : TVideoKind::WebM;
}

const char* VideoEnding(TVideoKind Kind)
{
    return Kind == TVideoKind::Mp4 ? ".mp4" : ".webm";
}

// Owns the FFmpeg objects and the descriptor. If the constructor throws halfway, the State member
// is still destroyed, so the destructor has to cope with whatever is still null or -1. Stream is
// not freed here because it belongs to Format. The object must stay at one address, since Io keeps
// a pointer to Fd.
struct TVideoEncoder::TState {
    int Fd = -1;
    AVFormatContext* Format = nullptr;
    AVIOContext* Io = nullptr;
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Scale = nullptr;
    bool HeaderWritten = false;

    ~TState()
    {
        sws_freeContext(Scale);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        if (Io != nullptr) {
            // The buffer is freed through Io, not through the pointer first allocated, because the
            // library may have replaced it; avio_context_free leaves it alone.
            av_freep(&Io->buffer);
            avio_context_free(&Io);
        }
        if (Format != nullptr)
            avformat_free_context(Format);
        if (Fd >= 0)
            ::close(Fd);
    }
};

TVideoEncoder::TVideoEncoder(const std::string& FilePath, int Width, int Height, int Fps, int Threads)
    : State(std::make_unique<TState>())
    , Path(FilePath)
{
    // Throws, so the code after a failed check is not reached and can rely on what was checked.
    const auto Fail = [&](const std::string& Why) {
        throw std::runtime_error("cannot write the video \"" + Path + "\": " + Why);
    };
    TVideoKind Kind;
    if (!VideoKindOf(Path, Kind))
        Fail("its name ends neither in .mp4 nor in .webm");
    // YUV420P halves the colour planes in both directions, which is why odd sizes are refused.
    if (Width < 2 || Height < 2 || Width % 2 != 0 || Height % 2 != 0)
        Fail("a video's width and height must be even");
    if (Fps < 1)
        Fail("the frame rate must be at least 1");
    const AVCodec* Encoder = avcodec_find_encoder_by_name(EncoderName(Kind));
    if (Encoder == nullptr)
        Fail(std::string("this machine's libavcodec has no ") + (Kind == TVideoKind::Mp4 ? "H.264" : "VP9") +
             " encoder (" + EncoderName(Kind) + ")");
    // The library's notes on every encode go to standard error otherwise;
    // its failures come back as codes.
    av_log_set_level(AV_LOG_ERROR);
    TState& S = *State;
    S.Fd = OpenRegularFile(Path, "video", O_WRONLY);
    // Clears what an existing file held, so that no tail of a longer old file remains behind the
    // new video.
    if (::ftruncate(S.Fd, 0) != 0)
        Fail(std::strerror(errno));

    if (avformat_alloc_output_context2(&S.Format, nullptr, Kind == TVideoKind::Mp4 ? "mp4" : "webm", nullptr) < 0)
        Fail("no muxer");
    constexpr int BufferSize = 1 << 16;
    auto* Buffer = static_cast<std::uint8_t*>(av_malloc(BufferSize));
    S.Io = avio_alloc_context(Buffer, BufferSize, 1, &S.Fd, nullptr, WritePacket, SeekFile);
    if (S.Io == nullptr) {
        // Until the context exists the buffer is still ours to free; afterwards TState's
        // destructor does it.
        av_free(Buffer);
        Fail("out of memory");
    }
    S.Format->pb = S.Io;
    S.Format->flags |= AVFMT_FLAG_CUSTOM_IO;

    S.Codec = avcodec_alloc_context3(Encoder);
    S.Codec->width = Width;
    S.Codec->height = Height;
    // One tick lasts one frame, so a picture's number serves as its timestamp: at 30 frames a
    // second, picture 60 is shown at 2 seconds.
    S.Codec->time_base = AVRational{1, Fps};
    S.Codec->framerate = AVRational{Fps, 1};
    S.Codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame comes at least every two seconds, 60 frames at a rate of 30, which bounds how
    // far a player must decode after a seek.
    S.Codec->gop_size = 2 * Fps;
    // Zero lets libavcodec choose the number, and a negative count is treated the same way.
    S.Codec->thread_count = std::max(0, Threads);
    S.Codec->colorspace = AVCOL_SPC_SMPTE170M;
    S.Codec->color_range = AVCOL_RANGE_MPEG;
    // Some containers keep the codec's setup data in their own header instead of in the stream.
    // The codec must know before it is opened, as it produces that data then.
    if (S.Format->oformat->flags & AVFMT_GLOBALHEADER)
        S.Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* Options = nullptr;
    if (Kind == TVideoKind::Mp4) {
        // Quick and sharp enough for discs on black; a steady quality rather
        // than a bit rate.
        av_dict_set(&Options, "preset", "veryfast", 0);
        av_dict_set(&Options, "crf", "20", 0);
    } else {
        av_dict_set(&Options, "deadline", "realtime", 0);
        av_dict_set(&Options, "cpu-used", "8", 0);
        av_dict_set(&Options, "row-mt", "1", 0);
        av_dict_set(&Options, "crf", "32", 0);
        // With a bit rate of zero, libvpx takes crf as a constant quality instead of as a limit
        // under a target rate.
        av_dict_set(&Options, "b", "0", 0);
    }
    const int Opened = avcodec_open2(S.Codec, Encoder, &Options);
    // Freed before the result is looked at, so the failing path does not leak the dictionary.
    av_dict_free(&Options);
    if (Opened < 0)
        Fail("the encoder refused: " + AvText(Opened));
    S.Stream = avformat_new_stream(S.Format, nullptr);
    if (S.Stream == nullptr || avcodec_parameters_from_context(S.Stream->codecpar, S.Codec) < 0)
        Fail("no stream");
    // Only a proposal: avformat_write_header may replace it with a time base that suits the
    // container, which is why Drain rescales.
    S.Stream->time_base = S.Codec->time_base;
    S.Stream->avg_frame_rate = S.Codec->framerate;
    if (const int Header = avformat_write_header(S.Format, nullptr); Header < 0)
        Fail(AvText(Header));
    S.HeaderWritten = true;

    S.Frame = av_frame_alloc();
    S.Packet = av_packet_alloc();
    if (S.Frame == nullptr || S.Packet == nullptr)
        Fail("out of memory");
    S.Frame->format = AV_PIX_FMT_YUV420P;
    S.Frame->width = Width;
    S.Frame->height = Height;
    if (av_frame_get_buffer(S.Frame, 0) < 0)
        Fail("out of memory");
    // Source and target have the same size, so this converts the pixel format without resizing the
    // picture.
    S.Scale = sws_getContext(Width, Height, AV_PIX_FMT_BGRA, Width, Height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                             nullptr, nullptr);
    if (S.Scale == nullptr)
        Fail("no colour conversion");
}

TVideoEncoder::~TVideoEncoder() = default;

void TVideoEncoder::Drain(bool Flushing)
{
    TState& S = *State;
    for (;;) {
        const int Got = avcodec_receive_packet(S.Codec, S.Packet);
        // EAGAIN means that the codec wants more input before it gives another packet. The end of
        // the stream is a normal result only after Finish has sent the null frame; otherwise it
        // counts as an error.
        if (Got == AVERROR(EAGAIN) || (Flushing && Got == AVERROR_EOF))
            return;
        if (Got < 0)
            throw std::runtime_error("cannot write the video \"" + Path + "\": " + AvText(Got));
        // Converts from frames to the container's ticks: at 30 frames a second, timestamp 3
        // becomes 100 in WebM's milliseconds.
        av_packet_rescale_ts(S.Packet, S.Codec->time_base, S.Stream->time_base);
        S.Packet->stream_index = S.Stream->index;
        // Takes over the packet's data and leaves Packet blank, so the same object can be used in
        // the next round.
        const int Wrote = av_interleaved_write_frame(S.Format, S.Packet);
        if (Wrote < 0)
            throw std::runtime_error("cannot write the video \"" + Path + "\": " + AvText(Wrote));
    }
}

void TVideoEncoder::Add(const std::uint8_t* Pixels, int Stride)
{
    TState& S = *State;
    // The codec may still hold a reference to the last picture's buffer; in that case the frame
    // gets a fresh one instead of overwriting it.
    if (const int Writable = av_frame_make_writable(S.Frame); Writable < 0)
        throw std::runtime_error("cannot write the video \"" + Path + "\": " + AvText(Writable));
    const std::uint8_t* const Source[1] = {Pixels};
    const int Strides[1] = {Stride};
    sws_scale(S.Scale, Source, Strides, 0, S.Codec->height, S.Frame->data, S.Frame->linesize);
    S.Frame->pts = static_cast<std::int64_t>(Count);
    if (const int Sent = avcodec_send_frame(S.Codec, S.Frame); Sent < 0)
        throw std::runtime_error("cannot write the video \"" + Path + "\": " + AvText(Sent));
    // Counted after the codec has accepted the picture, so Frames leaves out one that failed.
    ++Count;
    Drain(false);
}

void TVideoEncoder::Finish()
{
    if (Finished)
        return;
    // Set before any work, so a second call returns quietly even when the first one threw.
    Finished = true;
    TState& S = *State;
    // A null frame tells the codec that no more input comes, which makes it release the pictures
    // it held back.
    avcodec_send_frame(S.Codec, nullptr);
    Drain(true);
    if (const int Trailer = av_write_trailer(S.Format); Trailer < 0)
        throw std::runtime_error("cannot write the video \"" + Path + "\": " + AvText(Trailer));
    // The last bytes may still sit in Io's buffer, and a failed write is remembered in Io->error,
    // so flushing comes before the check.
    avio_flush(S.Io);
    if (S.Io->error < 0)
        throw std::runtime_error("cannot write the video \"" + Path + "\": " + AvText(S.Io->error));
    const int Fd = S.Fd;
    // Given up before close is called, so TState's destructor does not close the same number
    // again, even if close fails.
    S.Fd = -1;
    if (::close(Fd) != 0)
        throw std::runtime_error("cannot write the video \"" + Path + "\": " + std::strerror(errno));
}
