// The front's framing of raw request bytes: limits, chunked bodies, pipelined requests, refusals.
#include "FuzzCommon.h"
#include "server/HttpServer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small limits, so short inputs reach them.
  server::HttpOptions options;
  options.maxBodyBytes = 512;
  options.maxHeaderBytes = 1024;
  options.trustForwardedFor = size > 0 && (data[0] & 1);
  const server::FramedRequests framed = server::FrameRequests(fuzz::Text(data, size), options);
  FUZZ_CHECK(framed.refusal == 0 || framed.refusal == 400 || framed.refusal == 413 || framed.refusal == 431);
  for (const auto& request : framed.requests) {
    FUZZ_CHECK(request.body.size() <= options.maxBodyBytes);
    FUZZ_CHECK(!request.method.empty());
    FUZZ_CHECK(request.path.find('?') == std::string::npos);
    FUZZ_CHECK(request.remoteAddress.size() <= 64);
    (void)request.Param("userId");
    (void)request.Param("");
  }
  return 0;
}
