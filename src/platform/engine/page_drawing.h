#pragma once
// The messages between the program and its page drawer (page_drawer_main.cpp), the process of
// our own that draws pages into images with the browser engine. They go over a stream socket,
// each as a frame: the length of its body (4 bytes), then the body, which starts with its kind.
//
//   program -> drawer: WarmUp (start the engine, draw the sample once), Draw (the pages, numbered),
//                      Ping (are you there?)
//   drawer -> program: Ready (the drawer runs), Landed (pages drawn so far), Image (one page's
//                      image; none for a page not drawn), Done (the Draw is answered, and whether
//                      the engine has failed for the rest of the drawer's run), Pong (the answer
//                      to a Ping, at once, also while a Draw is being answered)

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/engine/web_engine.h"

namespace kelvo::platform::drawing {

enum class Kind : quint8 { WarmUp = 1, Draw, Ready, Landed, Image, Done, Ping, Pong };

struct Message {
    Kind kind = Kind::Ready;
    quint32 id = 0;                // Draw, Landed, Image, Done: the Draw's number
    qint32 timeoutMs = 0;          // Draw: each pass's bound
    std::vector<web::Shot> shots;  // Draw
    web::Sample sample;            // WarmUp
    quint64 drawn = 0;             // Landed
    quint32 index = 0;             // Image: the page's place in its Draw
    QImage image;                  // Image: 32-bit RGB
    bool failed = false;           // Done: the engine draws nothing more (web::Engine::failed)
};

// The message as a frame.
QByteArray Frame(const Message& m);

// Takes whole messages off the bytes read so far.
class FrameReader {
public:
    void append(const char* data, std::size_t size);
    // The next whole message; nullopt when none is whole yet, or once the stream is broken (a
    // frame too large or that does not read as a message): then broken() is true.
    std::optional<Message> next();
    bool broken() const { return broken_; }

private:
    QByteArray buffer_;
    bool broken_ = false;
};

// Writes all the bytes to the socket, without the signal a closed peer would raise; false when
// the other side is gone.
bool SendAll(int socket, const QByteArray& bytes);

// Reads what the socket holds without waiting into the reader; false once the other side has
// closed it (or it failed).
bool ReceiveAvailable(int socket, FrameReader& reader);

}  // namespace kelvo::platform::drawing
