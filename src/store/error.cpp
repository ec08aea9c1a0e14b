#include "store/error.h"

#include "text/cp936.h"

namespace mzws {

Error::Error(ErrorKind kind, int stage, std::string systemMessage, std::string detail)
    : std::runtime_error(detail.empty() ? text::cp936ToUtf8(systemMessage) : detail),
      kind_(kind),
      stage_(stage),
      message_(std::move(systemMessage)),
      detail_(std::move(detail)) {}

std::string stageMessage(int stage, const std::string& detail) {
  std::string message =
      text::cp936("异常") + std::to_string(stage) + text::cp936("，请与本软件的制作者联系！");
  if (!detail.empty()) message += "\r\n" + detail;
  return message;
}

void failAt(ErrorKind kind, int stage, const std::string& detail) {
  throw Error(kind, stage, stageMessage(stage), detail);
}

}  // namespace mzws
