/*
 * Runs a small HTTP server on one background thread owned by the object. The constructor opens the
 * port and starts the loop, which takes one connection at a time, reads its header, has the target
 * turned into a status and a body, sends the reply and closes. The test steers it from its own
 * thread through atomics, and through a picture and a tile list kept under a mutex. The address
 * table is only read once the thread runs, so it has no lock.
 */
#pragma once
// A geocoder and a router on 127.0.0.1 for the map tests: GET /search answers
// in the Nominatim search format from a table of known addresses (others:
// "[]"); GET /route/v1/driving/<lng,lat;...> answers in the OSRM route format,
// one leg per pair of positions, each with a "depart" and an "arrive" step and
// a distance of 1000 m per 0.01 degree of latitude and longitude; asked for
// alternatives between two positions (as the engine does only then), it adds
// a second, longer route through a point off the straight line. GET
// /mosaicos/<z>/<x>/<y>.png answers the picture given to Mosaico() (404
// without one) and records the tiles asked for. Falha() makes every route
// answer HTTP 500; Demora() delays every answer. Stops with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class TLoopbackMapas {
public:
  explicit TLoopbackMapas(std::map<std::string, std::pair<double, double>> enderecos)
      : enderecos_(std::move(enderecos)) {
    // The port stays 0 in the zeroed address, so the system picks a free one and getsockname reads
    // it back. Listening starts before the thread does, so a client may connect as soon as the
    // constructor returns.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    ::listen(fd_, 16);
    th_ = std::thread([this] { Laco(); });
  }
  ~TLoopbackMapas() {
    // The loop looks at this flag at least every 50 ms while idle, and the join must come before
    // the close because the thread still polls the socket until then.
    parar_ = true;
    th_.join();
    ::close(fd_);
  }
  std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }
  void Falha(bool f) { falha_ = f; }
  void Demora(int ms) { demoraMs_ = ms; }
  int Pedidos() const { return pedidos_; }
  void Mosaico(std::string png) {
    std::lock_guard<std::mutex> g(lock_);
    png_ = std::move(png);
  }
  std::vector<std::string> MosaicosPedidos() const {
    std::lock_guard<std::mutex> g(lock_);
    return mosaicos_;
  }

private:
  static std::string Decodifica(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
      // An escape needs two characters after the percent sign; a shorter tail is copied as it
      // stands. "%41+b" gives "A b".
      if (s[i] == '%' && i + 2 < s.size()) {
        r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        r += s[i] == '+' ? ' ' : s[i];
      }
    }
    return r;
  }
  std::pair<int, std::string> Responde(const std::string& alvo) {
    if (alvo.rfind("/mosaicos/", 0) == 0) {
      std::lock_guard<std::mutex> g(lock_);
      // Recorded before the picture is looked for, so a tile answered with 404 is listed too. The
      // ten characters of the prefix are cut: "/mosaicos/5/10/12.png" is kept as "5/10/12.png".
      mosaicos_.push_back(alvo.substr(10));
      if (png_.empty()) return {404, ""};
      return {200, png_};
    }
    if (alvo.rfind("/search?", 0) == 0) {
      auto q = alvo.find("q=");
      // For "/search?q=Rua+A&x=1", q is 8 and the ampersand is at 15, so 5 characters are taken
      // and decoded to "Rua A". With no ampersand the length wraps to a huge number and substr
      // stops at the end of the text.
      std::string texto = q == std::string::npos ? "" : Decodifica(alvo.substr(q + 2, alvo.find('&', q) - q - 2));
      auto it = enderecos_.find(texto);
      if (it == enderecos_.end()) return {200, "[]"};
      char b[256];
      std::snprintf(b, sizeof b, "[{\"place_id\":1,\"lat\":\"%.6f\",\"lon\":\"%.6f\",\"display_name\":\"%s\"}]",
                    it->second.first, it->second.second, texto.c_str());
      return {200, b};
    }
    const std::string pre = "/route/v1/driving/";
    if (alvo.rfind(pre, 0) != 0) return {404, "{}"};
    // Tested after the route prefix, so searches and tiles still answer while failure is switched
    // on.
    if (falha_) return {500, "{\"code\":\"Error\"}"};
    std::vector<std::pair<double, double>> p;  // lng, lat
    std::stringstream ss(alvo.substr(pre.size(), alvo.find('?') - pre.size()));
    std::string par;
    while (std::getline(ss, par, ';')) {
      auto v = par.find(',');
      p.emplace_back(std::stod(par.substr(0, v)), std::stod(par.substr(v + 1)));
    }
    auto coord = [](std::pair<double, double> c) {
      char b[64];
      std::snprintf(b, sizeof b, "[%.6f,%.6f]", c.first, c.second);
      return std::string(b);
    };
    // One route through `p`; `desvio` (lng, lat) bends every leg through a point beside it.
    auto rota = [&](const std::pair<double, double>* desvio) {
      std::string legs, linha;
      double total = 0;
      for (size_t i = 0; i + 1 < p.size(); ++i) {
        std::vector<std::pair<double, double>> g{p[i]};
        // The extra point is the middle of the leg moved by the offset. From (0,0) to (0.1,0.1) it
        // is (0.35,0.25), which makes the leg 100000 m instead of 20000 m.
        if (desvio) g.push_back({(p[i].first + p[i + 1].first) / 2 + desvio->first,
                                 (p[i].second + p[i + 1].second) / 2 + desvio->second});
        g.push_back(p[i + 1]);
        double d = 0;
        std::string gs;
        for (size_t k = 0; k < g.size(); ++k) {
          // Distance is the sum of the two coordinate differences, not a straight line: 0.01
          // degree of one of them times 100000 is 1000 m.
          if (k > 0) d += (std::fabs(g[k].first - g[k - 1].first) + std::fabs(g[k].second - g[k - 1].second)) * 100000;
          gs += (k ? "," : "") + coord(g[k]);
          // A leg begins where the one before ended, so its first point is skipped after leg 0 and
          // the whole line holds no point twice in a row.
          if (i == 0 || k > 0) linha += (linha.empty() ? "" : ",") + coord(g[k]);
        }
        total += d;
        char b[2048];
        // Roads are numbered from 1 on the direct route and from 101 on the bent one, so a test
        // can tell them apart by name. The arrive step repeats its point because a LineString
        // needs two positions.
        std::snprintf(b, sizeof b,
                      "%s{\"distance\":%.1f,\"steps\":[{\"distance\":%.1f,\"name\":\"Rodovia %zu\",\"maneuver\":{\"type\":"
                      "\"depart\",\"location\":%s},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[%s]}},"
                      "{\"distance\":0,\"name\":\"\",\"maneuver\":{\"type\":\"arrive\",\"location\":%s},\"geometry\":"
                      "{\"type\":\"LineString\",\"coordinates\":[%s,%s]}}]}",
                      legs.empty() ? "" : ",", d, d, i + 1 + (desvio ? 100 : 0), coord(p[i]).c_str(), gs.c_str(),
                      coord(p[i + 1]).c_str(), coord(p[i + 1]).c_str(), coord(p[i + 1]).c_str());
        legs += b;
      }
      char t[64];
      std::snprintf(t, sizeof t, "%.1f", total);
      return "{\"distance\":" + std::string(t) + ",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[" + linha +
             "]},\"legs\":[" + legs + "]}";
    };
    std::string rotas = rota(nullptr);
    const std::pair<double, double> lado{0.3, 0.2};
    if (p.size() == 2 && alvo.find("alternatives=true") != std::string::npos) rotas += "," + rota(&lado);
    return {200, "{\"code\":\"Ok\",\"routes\":[" + rotas + "],\"waypoints\":[]}"};
  }
  void Laco() {
    while (!parar_) {
      pollfd pf{fd_, POLLIN, 0};
      // The 50 ms limit is what lets the loop notice the stop flag when nobody connects.
      if (::poll(&pf, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[4096];
      // Reads until the blank line that ends the header, as it may come in pieces. A client silent
      // for 2 seconds, or 100 reads, ends the wait, and what has arrived is still answered.
      for (int voltas = 0; voltas < 100 && req.find("\r\n\r\n") == std::string::npos; ++voltas) {
        pollfd pc{c, POLLIN, 0};
        if (::poll(&pc, 1, 2000) <= 0) break;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      // Counted before the delay, so a test can see that a request arrived while its answer is
      // still held back.
      ++pedidos_;
      // Sleeps in steps of 10 ms so that destroying the object cuts a long delay short.
      for (int ms = demoraMs_; ms > 0 && !parar_; ms -= 10) ::usleep(10000);
      // The target lies between the first two spaces. With no space at all, sp1 + 1 wraps to 0,
      // the second search fails as well and the reply is 400.
      auto sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
      auto [status, corpo] = sp2 == std::string::npos ? std::pair<int, std::string>{400, ""}
                                                      : Responde(req.substr(sp1 + 1, sp2 - sp1 - 1));
      std::string resp = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Erro") +
                         "\r\nContent-Type: " + (req.find("GET /mosaicos/") == 0 ? "image/png" : "application/json") +
                         "\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
      ::send(c, resp.data(), resp.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  std::map<std::string, std::pair<double, double>> enderecos_;
  int fd_ = -1;
  int porta_ = 0;
  std::atomic<bool> parar_{false}, falha_{false};
  std::atomic<int> pedidos_{0}, demoraMs_{0};
  mutable std::mutex lock_;
  std::string png_;
  std::vector<std::string> mosaicos_;
  std::thread th_;
};

}  // namespace test_support
