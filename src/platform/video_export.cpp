/*
 * Encodes RGBA pictures and float sound into a video file through FFmpeg. Open builds the
 * encoders, converters and muxer and writes the container header; pictures then go through colour
 * conversion, and sound through resampling and a FIFO, into State::Encode, which hands packets to
 * the muxer. Finish flushes the encoders, writes the trailer and renames the working file, while
 * Cancel deletes it. open_ is true only between a successful Open and either of those two, and the
 * adding calls are refused outside that span.
 */
#include "platform/video_export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "platform/log.h"

namespace platform {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Holds the FFmpeg objects of one export. The two streams belong to the format context, so the
// destructor frees them only through it.
struct VideoExporter::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  // Counted in samples at the encoder's rate, which is the unit of the audio time base.
  int64_t audioPts = 0;

  // Also runs when Open gives up halfway, so any pointer here may still be null. Finish and Cancel
  // close pb through avio_closep, which nulls it, so the file is not closed twice.
  ~State() {
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&sound);
    if (fifo) av_audio_fifo_free(fifo);
    swr_free(&swr);
    sws_freeContext(sws);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends one frame (nullptr: flush) and writes every packet that comes out.
  int Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) return rc;
    while (true) {
      rc = avcodec_receive_packet(codec, packet);
      // Neither code is a failure: EAGAIN means the encoder wants more input first, EOF that a
      // flush is complete. One frame sent may therefore yield no packet or several.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
      if (rc < 0) return rc;
      // Every picture lasts one frame; without it the last one has no length and the file's
      // rate reads a little off.
      if (codec->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration == 0) packet->duration = 1;
      // Encoders count in their own time base, but the muxer may have picked another for the
      // stream. With 1/30 and 1/15360, picture 3 becomes 3 * 512 = 1536.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same one serves
      // the next round.
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) return rc;
    }
  }

  // Encodes whole codec frames from the FIFO; with `flush` the last partial one too.
  int DrainAudio(bool flush) {
    // A frame_size of 0 means the encoder sets no fixed length, so 1024 samples is used.
    int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    // With 1024-sample frames and 2348 samples queued, a normal call encodes two frames and keeps
    // 300; a flushing call encodes those 300 as well.
    while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
      int n = std::min(frameSize, av_audio_fifo_size(fifo));
      // The encoder may still hold the previous buffer, so each round drops our reference and
      // allocates anew. Unref also clears the fields, which is why they are all set again.
      av_frame_unref(sound);
      sound->nb_samples = frameSize;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      int rc = av_frame_get_buffer(sound, 0);
      if (rc < 0) return rc;
      // Silence goes in first so that a short read leaves a clean tail: with 300 samples left of
      // 1024, the other 724 stay silent.
      av_samples_set_silence(sound->extended_data, 0, frameSize, audio->ch_layout.nb_channels,
                             audio->sample_fmt);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
      sound->pts = audioPts;
      audioPts += frameSize;
      rc = Encode(audio, audioStream, sound);
      if (rc < 0) return rc;
    }
    return 0;
  }
};

const char* VideoExporter::Extension(Format format) { return format == Format::WEBM_VP9 ? ".webm" : ".mp4"; }

VideoExporter::VideoExporter() = default;

// After Finish or a failed Open, open_ is false and nothing is deleted here.
VideoExporter::~VideoExporter() {
  if (open_) Cancel();
}

// Returns false so that callers can log, report and return in one statement; error may be null.
bool VideoExporter::Fail(std::string* error, const std::string& why) {
  Log::Error("VideoExporter: " + why);
  if (error) *error = why;
  return false;
}

std::unique_ptr<VideoExporter> VideoExporter::Open(const std::filesystem::path& path, Options options,
                                                   std::string* error) {
  // The encoders' chatter (settings, statistics) would drown our own log.
  av_log_set_level(AV_LOG_ERROR);
  std::unique_ptr<VideoExporter> out(new VideoExporter());
  // YUV 4:2:0 stores colour at half size both ways, so sizes must be even. Rounding precedes the
  // range check: 3841 becomes 3840 and passes. The rounded values are stored, and AddFrame expects
  // rows of that width.
  options.width &= ~1;
  options.height &= ~1;
  if (options.width < 16 || options.height < 16 || options.width > 3840 || options.height > 2160 ||
      options.fps < 1 || options.fps > 120 || options.sampleRate < 8000 || options.sampleRate > 192000) {
    out->Fail(error, "unsupported export size, rate or sound");
    return nullptr;
  }
  out->options_ = options;
  out->path_ = path;
  out->partPath_ = path;
  // Appends to the whole name, so clip.mp4 becomes clip.mp4.part in the same folder and the final
  // rename need not cross file systems.
  out->partPath_ += ".part";
  out->s_ = std::make_unique<State>();
  State& s = *out->s_;
  bool webm = options.format == Format::WEBM_VP9;

  // The muxer is named outright because the .part ending tells FFmpeg nothing about the format.
  avformat_alloc_output_context2(&s.format, nullptr, webm ? "webm" : "mp4", out->partPath_.c_str());
  if (!s.format) {
    out->Fail(error, "no muxer for the format");
    return nullptr;
  }

  const AVCodec* videoCodec = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
  if (!videoCodec) {
    out->Fail(error, webm ? "no VP9 encoder" : "no H.264 encoder");
    return nullptr;
  }
  s.video = avcodec_alloc_context3(videoCodec);
  s.video->width = options.width;
  s.video->height = options.height;
  // One tick is one picture, so the frame number serves as the timestamp: at 30 fps, frame 45
  // stands at 1.5 s.
  s.video->time_base = AVRational{1, options.fps};
  s.video->framerate = AVRational{options.fps, 1};
  s.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // At most two seconds between key frames, 60 pictures at 30 fps, which bounds how far a player
  // must decode after a seek.
  s.video->gop_size = options.fps * 2;
  s.video->thread_count = 0;  // as many as the machine has
  // Such containers keep the codec setup in their header rather than in the stream. The flag only
  // works if set before the encoder is opened.
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* videoOpts = nullptr;
  if (webm) {
    // Quality-targeted, tuned for speed: stories are flat drawings that compress well.
    av_dict_set(&videoOpts, "deadline", "realtime", 0);
    av_dict_set(&videoOpts, "cpu-used", "8", 0);
    av_dict_set(&videoOpts, "row-mt", "1", 0);
    av_dict_set(&videoOpts, "crf", "32", 0);
    // For VP9, crf means constant quality only with a bit rate of zero; otherwise the rate acts as
    // a cap.
    s.video->bit_rate = 0;
  } else {
    av_dict_set(&videoOpts, "preset", "superfast", 0);
    av_dict_set(&videoOpts, "crf", "23", 0);
  }
  int rc = avcodec_open2(s.video, videoCodec, &videoOpts);
  // Opening leaves unrecognised options in the dictionary, so it is freed on success and failure
  // alike.
  av_dict_free(&videoOpts);
  if (rc < 0) {
    out->Fail(error, "cannot open the video encoder: " + AvError(rc));
    return nullptr;
  }
  s.videoStream = avformat_new_stream(s.format, nullptr);
  s.videoStream->time_base = s.video->time_base;
  // Copied after opening, because the encoder fills in its header data only then.
  avcodec_parameters_from_context(s.videoStream->codecpar, s.video);

  if (options.audio) {
    const AVCodec* audioCodec = avcodec_find_encoder_by_name(webm ? "libopus" : "aac");
    if (!audioCodec) {
      out->Fail(error, "no audio encoder");
      return nullptr;
    }
    s.audio = avcodec_alloc_context3(audioCodec);
    // Opus only takes 48 kHz among the usual rates; AAC keeps the input's.
    s.audio->sample_rate = webm ? 48000 : options.sampleRate;
    s.audio->sample_fmt = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&s.audio->ch_layout, 2);
    s.audio->bit_rate = 128000;
    s.audio->time_base = AVRational{1, s.audio->sample_rate};
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(s.audio, audioCodec, nullptr);
    if (rc < 0) {
      out->Fail(error, "cannot open the audio encoder: " + AvError(rc));
      return nullptr;
    }
    s.audioStream = avformat_new_stream(s.format, nullptr);
    s.audioStream->time_base = s.audio->time_base;
    avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // Input is interleaved stereo float at the app's rate; output has the encoder's layout, sample
    // format and rate.
    rc = swr_alloc_set_opts2(&s.swr, &s.audio->ch_layout, s.audio->sample_fmt, s.audio->sample_rate, &stereo,
                             AV_SAMPLE_FMT_FLT, options.sampleRate, 0, nullptr);
    if (rc < 0 || swr_init(s.swr) < 0) {
      out->Fail(error, "cannot convert the sound for the encoder");
      return nullptr;
    }
    // Starts with room for one second; writing to the FIFO enlarges it when needed.
    s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, 2, s.audio->sample_rate);
    s.sound = av_frame_alloc();
  }

  s.sws = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  s.picture = av_frame_alloc();
  s.picture->format = AV_PIX_FMT_YUV420P;
  s.picture->width = options.width;
  s.picture->height = options.height;
  s.packet = av_packet_alloc();
  if (!s.sws || av_frame_get_buffer(s.picture, 0) < 0 || !s.packet) {
    out->Fail(error, "out of memory for the export");
    return nullptr;
  }

  // Opened after the encoders and buffers are ready, so the earlier failures leave no file behind.
  rc = avio_open(&s.format->pb, out->partPath_.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    out->Fail(error, "cannot write " + out->partPath_.string() + ": " + AvError(rc));
    return nullptr;
  }
  AVDictionary* muxOpts = nullptr;
  // The index goes first so a player can start before the whole file has arrived.
  if (!webm) av_dict_set(&muxOpts, "movflags", "+faststart", 0);
  rc = avformat_write_header(s.format, &muxOpts);
  av_dict_free(&muxOpts);
  if (rc < 0) {
    avio_closep(&s.format->pb);
    std::error_code ec;
    std::filesystem::remove(out->partPath_, ec);
    out->Fail(error, "cannot start the file: " + AvError(rc));
    return nullptr;
  }
  out->open_ = true;
  return out;
}

bool VideoExporter::AddFrame(const uint8_t* rgba, std::string* error) {
  if (!open_) return Fail(error, "the export is closed");
  State& s = *s_;
  // The encoder may still refer to the last picture while looking ahead; writing into it directly
  // would change a frame already queued.
  int rc = av_frame_make_writable(s.picture);
  if (rc < 0) return Fail(error, "frame buffer: " + AvError(rc));
  const uint8_t* planes[1] = {rgba};
  const int strides[1] = {options_.width * 4};
  sws_scale(s.sws, planes, strides, 0, options_.height, s.picture->data, s.picture->linesize);
  s.picture->pts = frames_;
  rc = s.Encode(s.video, s.videoStream, s.picture);
  if (rc < 0) return Fail(error, "video encoding: " + AvError(rc));
  ++frames_;
  return true;
}

bool VideoExporter::AddSameFrame(std::string* error) {
  if (!open_) return Fail(error, "the export is closed");
  // Before the first AddFrame the picture buffer holds no converted image.
  if (frames_ == 0) return Fail(error, "no frame to repeat yet");
  State& s = *s_;
  // Copies the picture if the encoder still holds it; the pixels stay what they were.
  int rc = av_frame_make_writable(s.picture);
  if (rc < 0) return Fail(error, "frame buffer: " + AvError(rc));
  s.picture->pts = frames_;
  rc = s.Encode(s.video, s.videoStream, s.picture);
  if (rc < 0) return Fail(error, "video encoding: " + AvError(rc));
  ++frames_;
  return true;
}

bool VideoExporter::AddAudio(const float* samples, int frames, std::string* error) {
  if (!open_) return Fail(error, "the export is closed");
  State& s = *s_;
  // Sound for an export without a sound track is accepted and dropped, so callers need not check.
  if (!s.audio || frames <= 0) return true;
  // An upper bound that includes samples the resampler still holds; swr_convert reports the real
  // number.
  int room = swr_get_out_samples(s.swr, frames);
  uint8_t** converted = nullptr;
  if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, room, s.audio->sample_fmt, 0) < 0)
    return Fail(error, "out of memory for the sound");
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
  int got = swr_convert(s.swr, converted, room, in, frames);
  int rc = got < 0 ? got : av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), got);
  // All channels share one block starting at converted[0]; the pointer array is a separate
  // allocation.
  av_freep(&converted[0]);
  av_freep(&converted);
  if (rc < 0) return Fail(error, "sound conversion: " + AvError(rc));
  rc = s.DrainAudio(false);
  if (rc < 0) return Fail(error, "audio encoding: " + AvError(rc));
  return true;
}

bool VideoExporter::Finish(std::string* error) {
  if (!open_) return Fail(error, "the export is closed");
  State& s = *s_;
  // A null frame starts the flush, after which the encoder takes no more pictures. The queued
  // sound must be encoded before the audio encoder is flushed, and the trailer comes after all
  // packets. The first error skips the remaining steps.
  int rc = s.Encode(s.video, s.videoStream, nullptr);
  if (rc >= 0 && s.audio) rc = s.DrainAudio(true);
  if (rc >= 0 && s.audio) rc = s.Encode(s.audio, s.audioStream, nullptr);
  if (rc >= 0) rc = av_write_trailer(s.format);
  // Closed even after an error, and its result counts, since buffered data may fail to reach the
  // disk only now.
  int closed = avio_closep(&s.format->pb);
  open_ = false;
  std::error_code ec;
  if (rc < 0 || closed < 0) {
    std::filesystem::remove(partPath_, ec);
    return Fail(error, "cannot finish the file: " + AvError(rc < 0 ? rc : closed));
  }
  // Replaces a file already at that path; until here, any earlier file there is untouched.
  std::filesystem::rename(partPath_, path_, ec);
  if (ec) {
    std::filesystem::remove(partPath_, ec);
    return Fail(error, "cannot name the file " + path_.string());
  }
  Log::Info("VideoExporter: wrote " + path_.string());
  return true;
}

// Harmless to repeat or to call after Finish. The encoders are not flushed and no trailer is
// written; their memory stays until the exporter is destroyed.
void VideoExporter::Cancel() {
  if (!open_) return;
  open_ = false;
  if (s_->format && s_->format->pb) avio_closep(&s_->format->pb);
  std::error_code ec;
  std::filesystem::remove(partPath_, ec);
}

}  // namespace platform
