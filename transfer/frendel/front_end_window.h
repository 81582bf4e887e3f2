// The front end as the reader reaches it: Lumex's dialog window, found by its class.
#pragma once

#include "platform/winmsg/winmsg.h"
#include "transfer/frendel/reader_transfer.h"

namespace transfer {

class FrontEndWindow : public FrontEnd {
 public:
  explicit FrontEndWindow(platform::winmsg::Hwnd window) : channel_(window) {}
  // The newest front-end window of this user; 0 when there is none.
  static platform::winmsg::Hwnd find();

  // Sends WM_COPYDATA and waits until the front end has handled it; one connection serves the
  // whole transfer.
  bool send(ReaderMessage code, const QByteArray& payload) override;

 private:
  platform::winmsg::CopyDataChannel channel_;
};

}  // namespace transfer
