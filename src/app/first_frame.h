#pragma once
// Start-up measurement: prints "painted" on stdout once a top-level window's
// first frame has reached the X server, then closes the window. The frame
// counts as there when the window's first paint has run, the backing store
// has been flushed (the same event-loop turn, before any posted event runs)
// and the X server has answered one round trip, which it does only after the
// requests sent before it, the image included. The client enables it with
// --exit-when-painted; the start-up benchmark's yardsticks call it the same
// way, so all of them stop the clock at the same point. Header only: the
// yardsticks link nothing but Qt.
#include <dlfcn.h>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace jxc {
namespace first_frame {

// One X round trip on the connection of the xcb platform. libxcb is in the
// process already (Qt's), so it is looked up there instead of being linked.
inline bool XRoundTrip() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return false;
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!xcb) return false;
  struct Cookie {
    unsigned int sequence;
  };
  using Request = Cookie (*)(void*);
  using Reply = void* (*)(void*, Cookie, void**);
  auto request = reinterpret_cast<Request>(dlsym(xcb, "xcb_get_input_focus"));
  auto reply = reinterpret_cast<Reply>(dlsym(xcb, "xcb_get_input_focus_reply"));
  bool answered = false;
  if (request && reply) {
    void* error = nullptr;
    void* answer = reply(x11->connection(), request(x11->connection()), &error);
    answered = answer != nullptr;
    std::free(answer);
    std::free(error);
  }
  dlclose(xcb);
  return answered;
}

class Watch : public QObject {
 public:
  explicit Watch(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Runs after this paint, its children's and the flush that follows them.
      QMetaObject::invokeMethod(
          this,
          [this] {
            XRoundTrip();
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            if (window_) window_->close();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  bool seen_ = false;
};

}  // namespace first_frame

// Reports `window`'s first frame (see above) and closes the window then.
inline void ReportFirstFrame(QWidget* window) { new first_frame::Watch(window); }

}  // namespace jxc
