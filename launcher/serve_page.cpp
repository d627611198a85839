#include "serve_page.hpp"

#include "page_bytes.hpp"
#include "request_target.hpp"

namespace wayloom {
namespace {

constexpr std::string_view kNotFoundBody = "404 page not found\n";

Response reply(const Request& request, http::status status, std::string_view body) {
  Response response{status, request.version()};
  response.body() = {body.data(), body.size()};
  return response;
}

Response notFound(const Request& request) {
  Response response = reply(request, http::status::not_found, kNotFoundBody);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set("X-Content-Type-Options", "nosniff");
  return response;
}

Response page(const Request& request) {
  Response response = reply(request, http::status::ok, pageBytes());
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace

Response servePage(const Request& request, std::string_view acceptedHost) {
  const auto target = parseRequestTarget(asStd(request.target()));
  if (!target) return notFound(request);
  const std::string_view host =
      target->host.empty() ? asStd(request[http::field::host]) : std::string_view{target->host};
  if (host != acceptedHost) return notFound(request);
  if (asStd(request.method_string()) != "GET") return notFound(request);
  if (target->path != "/") return notFound(request);
  return page(request);
}

}  // namespace wayloom
