#pragma once
// Test double of the HTTP client: records every connection and request and
// answers from a queue of scripted responses, shared by all its connections.
// With the queue empty a request fails as if nothing answered.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpClient.h"

namespace platform {

class ScriptedHttpClient : public HttpClient {
 public:
  struct ConnectRecord {
    std::string userAgent;
    std::string host;
    unsigned port = 0;
  };
  struct RequestRecord {
    std::size_t connection = 0;  // index into Connects()
    HttpRequest request;
  };

  // The next Connect fails in this step with this code (one failure per call).
  void FailNextConnect(ConnectFailure::Step step, int errorCode) {
    state_->connectFailures.push_back(ConnectFailure{step, errorCode});
  }

  // Queues the answer to the next request.
  void Answer(HttpResponse response) { state_->responses.push_back(std::move(response)); }

  // Queues a successful answer with a 200 status.
  void AnswerOk(std::string body) { Answer(OkResponse(std::move(body))); }

  // Queues a failed exchange.
  void AnswerFailure(HttpResponse::Failure failure, int errorCode, std::string errorText) {
    HttpResponse response;
    response.failure = failure;
    response.errorCode = errorCode;
    response.errorText = std::move(errorText);
    Answer(std::move(response));
  }

  static HttpResponse OkResponse(std::string body) {
    HttpResponse response;
    response.rawHeaders =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    response.body = std::move(body);
    return response;
  }

  const std::vector<ConnectRecord>& Connects() const { return state_->connects; }
  const std::vector<RequestRecord>& Requests() const { return state_->requests; }
  std::size_t UnusedAnswers() const { return state_->responses.size(); }

  std::unique_ptr<HttpConnection> Connect(const std::string& userAgent, const std::string& host, unsigned port,
                                          ConnectFailure& failure) override {
    state_->connects.push_back({userAgent, host, port});
    failure = ConnectFailure{};
    if (!state_->connectFailures.empty()) {
      failure = state_->connectFailures.front();
      state_->connectFailures.pop_front();
      return nullptr;
    }
    return std::make_unique<Connection>(state_, state_->connects.size() - 1);
  }

 private:
  struct State {
    std::deque<ConnectFailure> connectFailures;
    std::deque<HttpResponse> responses;
    std::vector<ConnectRecord> connects;
    std::vector<RequestRecord> requests;
  };

  class Connection : public HttpConnection {
   public:
    Connection(std::shared_ptr<State> state, std::size_t index) : state_(std::move(state)), index_(index) {}
    HttpResponse Send(const HttpRequest& request) override {
      state_->requests.push_back({index_, request});
      if (state_->responses.empty()) {
        HttpResponse response;
        response.failure = HttpResponse::Failure::Send;
        response.errorCode = 7;
        response.errorText = "no scripted response";
        return response;
      }
      HttpResponse response = std::move(state_->responses.front());
      state_->responses.pop_front();
      return response;
    }

   private:
    std::shared_ptr<State> state_;
    std::size_t index_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform
