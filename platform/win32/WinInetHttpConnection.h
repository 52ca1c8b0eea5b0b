#pragma once
// One connection to the printer's web server through WinINet: the session and
// the connection handle, kept until the connection goes, so the client can
// keep the TCP connection alive between requests.
#include "platform/http/HttpClient.h"
#include "platform/win32/InternetHandle.h"

namespace platform {

class WinInetHttpConnection : public HttpConnection {
 public:
  WinInetHttpConnection(InternetHandle session, InternetHandle connection);

  HttpResponse Send(const HttpRequest& request) override;

 private:
  InternetHandle session_;
  InternetHandle connection_;  // declared after the session, so closed before it
};

}  // namespace platform
