// The HTTP client against a scripted local server that records the request
// bytes and sends what well-behaved servers never send.
#include "http_rawserver.h"
#include "http_support.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using nettest::NetTest;
using nettest::PumpUntil;

namespace {

const std::string bannerRequestTail =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
    "User-Agent: Mozilla/3.0 (compatible)\r\n";

std::string Ok(const std::string& body, const std::string& extra = "") {
    return "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n" + extra + "\r\n" + body;
}

// Answers each request with the next of `answers`, then closes.
std::function<void(peer::Connection&)> Answers(std::vector<std::string> answers) {
    auto list = std::make_shared<std::vector<std::string>>(std::move(answers));
    auto next = std::make_shared<std::size_t>(0);
    return [list, next](peer::Connection& c) {
        c.ReadRequest();
        if (*next < list->size())
            c.Send((*list)[(*next)++]);
        c.Close();
    };
}

// Records the client's events by name.
struct EventLog {
    std::vector<std::string> names;
    explicit EventLog(THttpCli& client) {
        auto add = [this](const std::string& name) {
            names.push_back(name);
        };
        client.OnStateChange = [&client, add](tk::TComponent*) {
            static const char* states[] = {"hsIdle",         "hsStarting", "hsSessionOpen",
                                           "hsResolving",    "hsResolved", "hsAwaitingHeader",
                                           "hsReceivingBody"};
            add(std::string("OnStateChange ") + states[client.State()]);
        };
        client.OnSessionConnected = [add](tk::TComponent*) {
            add("OnSessionConnected");
        };
        client.OnRequestHeaderBegin = [add](tk::TComponent*) {
            add("OnRequestHeaderBegin");
        };
        client.OnBeforeHeaderSend = [add](tk::TComponent*, const std::string&,
                                          std::vector<std::string>&) {
            add("OnBeforeHeaderSend");
        };
        client.OnCommand = [add](tk::TComponent*, std::string&) {
            add("OnCommand");
        };
        client.OnRequestHeaderEnd = [add](tk::TComponent*) {
            add("OnRequestHeaderEnd");
        };
        client.OnHeaderBegin = [add](tk::TComponent*) {
            add("OnHeaderBegin");
        };
        client.OnHeaderData = [add](tk::TComponent*) {
            add("OnHeaderData");
        };
        client.OnHeaderEnd = [add](tk::TComponent*) {
            add("OnHeaderEnd");
        };
        client.OnDocBegin = [add](tk::TComponent*) {
            add("OnDocBegin");
        };
        client.OnDocData = [add](tk::TComponent*, const char*, int) {
            add("OnDocData");
        };
        client.OnDocEnd = [add](tk::TComponent*) {
            add("OnDocEnd");
        };
        client.OnLocationChange = [add](tk::TComponent*) {
            add("OnLocationChange");
        };
        client.OnRequestDone = [add](tk::TComponent*, THttpRequest, WORD) {
            add("OnRequestDone");
        };
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

class HttpClient : public NetTest {
protected:
    THttpCli client{nullptr};
    tk::TMemoryStream body;
    void SetUp() override {
        NetTest::SetUp();
        client.ReceiveStream = &body;
    }
    std::string Body() const {
        return std::string(reinterpret_cast<const char*>(body.Memory()),
                           static_cast<std::size_t>(const_cast<tk::TMemoryStream&>(body).Size()));
    }
    // Raises the signal after each body block, beside what OnDocData did.
    void RaiseOnDocData(peer::Signal& signal) {
        client.OnDocData = [previous = client.OnDocData, &signal](tk::TComponent* sender,
                                                                  const char* data, int len) {
            if (previous)
                previous(sender, data, len);
            signal.Raise();
        };
    }
};

TEST_F(HttpClient, BannerRequestIsExactlyFourLinesAndABlankLine) {
    peer::Server server(Answers({Ok("GIF89a-bytes")}));
    client.URL = server.Url("/img/a.gif");
    client.Fetch();
    EXPECT_EQ(client.ResponseCode(), 200);
    EXPECT_EQ(client.ResponseReason(), "OK");
    EXPECT_EQ(Body(), "GIF89a-bytes");
    EXPECT_EQ(client.BodyType(), "image/gif");
    EXPECT_EQ(client.BodyLength(), -1);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET /img/a.gif HTTP/1.0\r\n" + bannerRequestTail + "Host: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(client.SuggestedFileName(), "a.gif");
}

TEST_F(HttpClient, HostLineHasNoPortAndNamesAreLookedUp) {
    sim::SetHostLookup([](const std::string& name, std::vector<std::string>& out) {
        if (name != "banner.example")
            return 11001;
        out = {"127.0.0.1"};
        return 0;
    });
    peer::Server server(Answers({Ok("x")}));
    client.URL = "http://banner.example:" + std::to_string(server.Port());
    client.Fetch();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET / HTTP/1.0\r\n" + bannerRequestTail + "Host: banner.example\r\n\r\n");
    EXPECT_EQ(client.SuggestedFileName(), "document.htm");
}

TEST_F(HttpClient, CredentialsInTheUrlBecomeBasicAuthorization) {
    peer::Server server(Answers({Ok("x")}));
    client.URL = "http://alice:wonder@127.0.0.1:" + std::to_string(server.Port()) + "/secret/";
    client.Fetch();
    std::string request = server.Requests().at(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /secret/ HTTP/1.0");
    EXPECT_NE(request.find("\r\nAuthorization: Basic YWxpY2U6d29uZGVy\r\n"), std::string::npos)
        << request;
    EXPECT_EQ(request.find("alice"), std::string::npos);
}

TEST_F(HttpClient, EventOrderOfAGet) {
    // The rest of the body goes out once the client has taken the first part.
    peer::Signal firstPart;
    peer::Server server([&](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nabc");
        firstPart.Wait();
        c.Send("def");
        c.Close();
    });
    EventLog log(client);
    RaiseOnDocData(firstPart);
    client.URL = server.Url("/a.gif");
    client.Fetch();
    EXPECT_EQ(client.State(), hsIdle);
    PumpUntil([&] { return log.names.back() == "OnRequestDone"; });
    std::vector<std::string> expected = {"OnStateChange hsStarting",
                                         "OnStateChange hsResolving",
                                         "OnStateChange hsResolved",
                                         "OnStateChange hsSessionOpen",
                                         "OnSessionConnected",
                                         "OnStateChange hsAwaitingHeader",
                                         "OnRequestHeaderBegin",
                                         "OnBeforeHeaderSend",
                                         "OnCommand",
                                         "OnCommand",
                                         "OnCommand",
                                         "OnCommand",
                                         "OnRequestHeaderEnd",
                                         "OnCommand",
                                         "OnHeaderBegin",
                                         "OnHeaderData",
                                         "OnHeaderData",
                                         "OnStateChange hsReceivingBody",
                                         "OnHeaderEnd",
                                         "OnDocBegin",
                                         "OnDocData",
                                         "OnDocData",
                                         "OnDocEnd",
                                         "OnStateChange hsIdle",
                                         "OnRequestDone"};
    EXPECT_EQ(log.names, expected);
    EXPECT_EQ(Body(), "abcdef");
    EXPECT_EQ(client.BodyLength(), 6);
    EXPECT_EQ(client.BodyByteCount(), 6);
    EXPECT_EQ(client.ResponseHeaderLines(),
              (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Length: 6"}));
}

TEST_F(HttpClient, NotFoundRaisesWithTheReasonAndKeepsTheBodyThatCameWithTheHeader) {
    // The rest goes out only after the client has ended the document.
    peer::Signal documentEnded;
    peer::Server server([&](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone");
        documentEnded.Wait();
        c.Send(" and more that nobody reads</html>");
        c.WaitForClose(3000);
    });
    EventLog log(client);
    client.OnDocEnd = [&log, &documentEnded](tk::TComponent*) {
        log.names.push_back("OnDocEnd");
        documentEnded.Raise();
    };
    client.URL = server.Url("/missing.gif");
    try {
        client.Fetch();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message(), "Not Found");
        EXPECT_EQ(e.ErrorCode, 404);
    }
    EXPECT_EQ(client.ResponseCode(), 404);
    EXPECT_EQ(Body(), "<html>gone");
    EXPECT_EQ(log.Count("OnDocEnd"), 1) << "the client itself closed after the header";
}

TEST_F(HttpClient, UnknownStatusLineLeavesTheCodeAtZero) {
    peer::Server server(Answers({"HTTP/2.0 200 OK\r\n\r\nbody"}));
    client.URL = server.Url("/x");
    client.Fetch();
    EXPECT_EQ(client.ResponseCode(), 0);
    EXPECT_EQ(Body(), "body");
}

TEST_F(HttpClient, ContentLengthZeroEndsWithoutWaitingForTheServer) {
    peer::Server server([](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n");
        c.WaitForClose(5000); // the client must be the one that closes
    });
    EventLog log(client);
    client.URL = server.Url("/empty");
    client.Fetch();
    EXPECT_EQ(client.ResponseCode(), 204);
    EXPECT_EQ(log.Count("OnDocBegin"), 0);
    EXPECT_EQ(log.Count("OnDocEnd"), 0);
    EXPECT_EQ(client.CtrlSocket().State(), wsClosed);
    // The client can start again at once.
    peer::Server second(Answers({Ok("again")}));
    client.URL = second.Url("/");
    client.Fetch();
    EXPECT_EQ(Body(), "again");
}

TEST_F(HttpClient, RedirectionToAPathOnTheSameHost) {
    peer::Server server(
        Answers({"HTTP/1.0 302 Found\r\nLocation: /new.gif\r\n\r\nmoved", Ok("NEW")}));
    EventLog log(client);
    client.URL = server.Url("/old.gif");
    client.Fetch();
    EXPECT_EQ(log.Count("OnLocationChange"), 1);
    EXPECT_EQ(client.ResponseCode(), 200);
    EXPECT_EQ(Body(), "NEW") << "the body of the redirection is not kept";
    EXPECT_EQ(client.RedirectURL(), "http://127.0.0.1/new.gif");
    EXPECT_EQ(client.SuggestedFileName(), "new.gif");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /new.gif HTTP/1.0");
    // Never idle in between.
    auto first = std::find(log.names.begin(), log.names.end(), "OnStateChange hsIdle");
    EXPECT_EQ(first, log.names.end() - 1 - (log.names.back() == "OnRequestDone" ? 1 : 0));
}

TEST_F(HttpClient, RedirectionChainsAreFollowedAndLoopsAreCut) {
    std::vector<std::string> chain;
    for (int i = 0; i < 3; ++i)
        chain.push_back("HTTP/1.0 301 Moved\r\nLocation: /step" + std::to_string(i + 1) +
                        "\r\n\r\n");
    chain.push_back(Ok("end of chain"));
    peer::Server server(Answers(chain));
    client.URL = server.Url("/start");
    client.Fetch();
    EXPECT_EQ(Body(), "end of chain");
    EXPECT_EQ(server.Requests().size(), 4u);

    body.Clear();
    peer::Server loop([](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\nloop body");
        c.Close();
    });
    EventLog log(client);
    client.MaxRedirections = 5;
    client.URL = loop.Url("/again");
    client.Fetch(); // returns: the sixth answer is taken as it is
    EXPECT_EQ(loop.Requests().size(), 6u);
    EXPECT_EQ(log.Count("OnLocationChange"), 5);
    EXPECT_EQ(client.ResponseCode(), 302);
    EXPECT_EQ(Body(), "loop body");
}

TEST_F(HttpClient, BodyInManySmallPackets) {
    // Each packet goes out once the client has taken the one before.
    peer::Signal taken;
    peer::Server server([&](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 200 OK\r\n\r\n");
        for (int i = 0; i < 8; ++i) {
            c.Send("packet" + std::to_string(i) + ";");
            taken.Wait();
        }
        c.Close();
    });
    EventLog log(client);
    RaiseOnDocData(taken);
    client.URL = server.Url("/slow");
    client.Fetch();
    EXPECT_EQ(log.Count("OnDocBegin"), 1);
    EXPECT_EQ(log.Count("OnDocEnd"), 1);
    EXPECT_EQ(log.Count("OnDocData"), 8) << "one per packet";
    std::string expected;
    for (int i = 0; i < 8; ++i)
        expected += "packet" + std::to_string(i) + ";";
    EXPECT_EQ(Body(), expected);
    EXPECT_EQ(client.BodyByteCount(), static_cast<long long>(expected.size()));
}

// Bytes that differ from place to place, so that a lost, doubled or
// reordered piece shows in the body.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned x = seed | 1u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x >> 11);
    }
    return bytes;
}

// What OnDocData handed out: the count of blocks and the largest of them.
struct Blocks {
    int count = 0;
    int largest = 0;
    long long total = 0;
    explicit Blocks(THttpCli& client) {
        client.OnDocData = [this](tk::TComponent*, const char*, int len) {
            ++count;
            largest = std::max(largest, len);
            total += len;
        };
    }
};

TEST_F(HttpClient, LargeBodyThatEndsWithTheCloseArrivesWholeAndInOrder) {
    // Far more than the socket buffers hold, sent in one piece with the
    // header and closed at once: the server's end comes while data still
    // waits, and many read notices each take one block.
    const std::string body = Pattern(3 * 1024 * 1024 + 4321, 7);
    peer::Server server([&](peer::Connection& c) {
        c.ReadRequest();
        c.Send(Ok(body));
        c.Close();
    });
    Blocks blocks(client);
    client.URL = server.Url("/big.gif");
    // Started without waiting, so that a notice lost on the way fails the
    // test instead of holding it.
    client.GetASync();
    ASSERT_TRUE(PumpUntil([&] { return client.State() == hsIdle; }, 30000))
        << "stalled after " << blocks.total << " of " << body.size() << " bytes";
    ASSERT_EQ(Body().size(), body.size());
    EXPECT_TRUE(Body() == body) << "the body's bytes are not those sent, in order";
    EXPECT_EQ(client.BodyByteCount(), static_cast<long long>(body.size()));
    EXPECT_EQ(blocks.total, static_cast<long long>(body.size()));
    EXPECT_LE(blocks.largest, 8192);
    EXPECT_GE(blocks.count, static_cast<int>(body.size() / 8192));
}

TEST_F(HttpClient, BodyPiecesAroundTheBufferSizeKeepTheirOrder) {
    // Header and the body's start in one packet, then pieces one byte short
    // of, equal to and one byte over the receive buffer, each sent once the
    // client has taken what came before; the last one comes with the close.
    const std::string body = Pattern(100 + 8191 + 8192 + 8193 + 1, 11);
    const std::size_t cuts[] = {100, 100 + 8191, 100 + 8191 + 8192, 100 + 8191 + 8192 + 8193,
                                body.size()};
    peer::Signal taken;
    peer::Server server([&](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, cuts[0]));
        for (std::size_t i = 1; i < std::size(cuts); ++i) {
            taken.Wait();
            c.Send(body.substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
        }
        c.Close();
    });
    long long seen = 0;
    std::size_t nextCut = 0;
    client.OnDocData = [&](tk::TComponent*, const char*, int len) {
        // The next piece goes out once all before it has been taken.
        seen += len;
        if (nextCut < std::size(cuts) && seen == static_cast<long long>(cuts[nextCut])) {
            ++nextCut;
            taken.Raise();
        }
    };
    client.URL = server.Url("/pieces.gif");
    client.GetASync();
    ASSERT_TRUE(PumpUntil([&] { return client.State() == hsIdle; }, 30000))
        << "stalled after " << seen << " of " << body.size() << " bytes";
    EXPECT_EQ(Body().size(), body.size());
    EXPECT_TRUE(Body() == body) << "the body's bytes are not those sent, in order";
    EXPECT_EQ(nextCut, std::size(cuts)) << "a piece was not taken whole before the next came";
}

TEST_F(HttpClient, CloseInTheMiddleOfTheHeaderAndNoHeaderAtAll) {
    peer::Server server(Answers({"HTTP/1.0 200 OK\r\nContent-Ty"}));
    EventLog log(client);
    client.URL = server.Url("/cut");
    client.Fetch();
    EXPECT_EQ(client.ResponseCode(), 200);
    EXPECT_EQ(log.Count("OnHeaderEnd"), 1);
    EXPECT_EQ(log.Count("OnDocBegin"), 0);

    peer::Server none(Answers({"<HTML><BODY>\r\nno header here\r\n</BODY>"}));
    client.URL = none.Url("/page");
    client.Fetch();
    EXPECT_EQ(client.ResponseCode(), 0);
    EXPECT_EQ(client.BodyType(), "text/html");
    EXPECT_EQ(Body(), "<HTML><BODY>\r\nno header here\r\n</BODY>")
        << "the whole page, line ends included";

    body.Clear();
    peer::Server silent(Answers({""}));
    client.URL = silent.Url("/");
    client.Fetch(); // closed before any header: returns normally
    EXPECT_EQ(client.ResponseCode(), 0);
    EXPECT_EQ(Body(), "");
}

TEST_F(HttpClient, HeaderLineLongerThanTheBufferEndsWhenTheServerCloses) {
    peer::Server server([](peer::Connection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.0 200 OK\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\nbody");
        c.Close();
    });
    client.URL = server.Url("/long");
    client.Fetch();
    EXPECT_EQ(client.ResponseCode(), 200);
    EXPECT_EQ(Body(), "");
    EXPECT_EQ(client.State(), hsIdle);
}

TEST_F(HttpClient, SilentServerIsCutByTheTimeout) {
    peer::Server server([](peer::Connection& c) {
        c.ReadRequest();
        c.WaitForClose(10000);
    });
    client.URL = server.Url("/never");
    client.RequestTimeout = 20000;
    nettest::ClockRunner clock(1000); // 20 simulated seconds pass in about 0.1 s
    try {
        client.Fetch();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message(), "Connection timed out (Error #10060)");
        EXPECT_EQ(e.ErrorCode, 404);
    }
    EXPECT_EQ(client.DoneError(), 10060);
    EXPECT_EQ(client.State(), hsIdle);
}

TEST_F(HttpClient, LocalFailures) {
    client.URL = "http://127.0.0.1:" + std::to_string(peer::ClosedPort()) + "/a.gif";
    try {
        client.Fetch();
        FAIL();
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message(), "Connection refused (Error #10061)");
        EXPECT_EQ(e.ErrorCode, 404);
    }
    EXPECT_EQ(client.DoneError(), 10061);

    sim::SetHostLookup([](const std::string&, std::vector<std::string>&) { return 11001; });
    client.URL = "http://no.such.host.example/a.gif";
    try {
        client.Fetch();
        FAIL();
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message(), "can't resolve hostname to IP address");
    }
    EXPECT_EQ(client.DoneError(), 11001);

    client.URL = "http://127.0.0.1:notaport/a.gif";
    try {
        client.Fetch();
        FAIL();
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message().rfind("can't connect: ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(client.State(), hsIdle);
}

TEST_F(HttpClient, LibraryRefusedAtRunTime) {
    THttpCli fresh(nullptr); // no socket has loaded the library yet
    sim::RefuseModule("wsock32.dll");
    fresh.URL = "http://127.0.0.1/a.gif";
    try {
        fresh.Fetch();
        FAIL();
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_EQ(e.Message(), "Unable to load wsock32.dll Error #126");
    }
    EXPECT_EQ(fresh.State(), hsIdle);
}

TEST_F(HttpClient, BusyAndNothingToPost) {
    peer::Server server([](peer::Connection& c) {
        c.ReadRequest();
        c.Send(Ok("x"));
        c.Close();
    });
    client.URL = server.Url("/");
    client.BeginRequest(httpGET);
    try {
        client.BeginRequest(httpGET);
        FAIL();
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message(), "HTTP component is busy");
        EXPECT_EQ(e.ErrorCode, 1);
    }
    ASSERT_TRUE(PumpUntil([&] { return client.State() == hsIdle; }));
    try {
        client.Post();
        FAIL();
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message(), "HTTP component has nothing to post");
        EXPECT_EQ(e.ErrorCode, 2);
    }
}

TEST_F(HttpClient, PostSendsTheStreamAndHeadAsksForTheHeaderOnly) {
    std::string payload(20000, 'p');
    peer::Server server([&](peer::Connection& c) {
        std::string header = c.ReadRequest();
        auto at = header.find("Content-Length: ");
        std::size_t length = std::stoul(header.substr(at + 16));
        c.ReadExactly(length);
        c.Send(Ok("posted"));
        c.Close();
    });
    tk::TMemoryStream post;
    post.WriteBuffer(payload.data(), payload.size());
    post.SetPosition(0);
    client.PostStream = &post;
    int sendEnd = 0;
    client.OnSendEnd = [&](tk::TComponent*) {
        ++sendEnd;
    };
    client.URL = server.Url("/form");
    client.Post();
    EXPECT_EQ(Body(), "posted");
    EXPECT_EQ(client.PostedByteCount(), 20000);
    EXPECT_EQ(sendEnd, 1);
    std::string request = server.Requests().at(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /form HTTP/1.0");
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("Content-Length: 20000\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - payload.size()), payload);

    peer::Server head(Answers({"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n"}));
    client.URL = head.Url("/h");
    client.Head();
    EXPECT_EQ(head.Requests().at(0).substr(0, 18), "HEAD /h HTTP/1.0\r\n");
    EXPECT_EQ(client.BodyLength(), 10);
}

TEST_F(HttpClient, ProxyGetsTheAbsoluteAddress) {
    peer::Server proxy(Answers({Ok("via proxy")}));
    client.Proxy = "127.0.0.1";
    client.ProxyPort = std::to_string(proxy.Port());
    client.ProxyUsername = "px";
    client.ProxyPassword = "pw";
    client.URL = "http://far.example:8080/pic.gif";
    client.Fetch();
    EXPECT_EQ(Body(), "via proxy");
    std::string request = proxy.Requests().at(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET http://far.example:8080/pic.gif HTTP/1.0");
    EXPECT_NE(request.find("Host: far.example\r\n"), std::string::npos);
    EXPECT_NE(request.find("Proxy-Authorization: Basic " + EncodeStr64("px:pw") + "\r\n"),
              std::string::npos);
}

TEST_F(HttpClient, FailingDocEndStillReturnsToIdle) {
    peer::Server server(Answers({Ok("not a picture")}));
    client.OnDocEnd = [](tk::TComponent*) {
        throw tk::Exception("Image format not recognized");
    };
    client.URL = server.Url("/bad.gif");
    client.Fetch(); // the failure is contained by the socket layer
    EXPECT_EQ(client.State(), hsIdle);
    EXPECT_EQ(client.ResponseCode(), 200);
}

TEST_F(HttpClient, HeadersActedOn) {
    peer::Server server(Answers({"HTTP/1.1 206 Partial\r\ncontent-range: bytes 100-199/1000\r\n"
                                 "Accept-Ranges: bytes\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                 "Set-Cookie: id=42\r\nContent-Type: Text/HTML\r\n\r\n<p>"}));
    std::vector<std::string> cookies;
    client.OnCookie = [&](tk::TComponent*, const std::string& data, bool& accept) {
        EXPECT_TRUE(accept);
        cookies.push_back(data);
    };
    client.URL = server.Url("/setup.exe");
    client.ContentRangeBegin = "100";
    client.NoCache = true;
    client.Cookie = "id=41";
    client.Fetch();
    std::string request = server.Requests().at(0);
    EXPECT_NE(request.find("Pragma: no-cache\r\nCookie: id=41\r\nRange: bytes=100-\r\n"),
              std::string::npos)
        << request;
    EXPECT_EQ(client.ContentRangeBegin, "100");
    EXPECT_EQ(client.ContentRangeEnd, "199");
    EXPECT_EQ(client.AcceptRanges(), "bytes");
    EXPECT_EQ(client.AuthChallenges(), std::vector<std::string>{"Basic realm=\"x\""});
    EXPECT_EQ(cookies, std::vector<std::string>{"id=42"});
    EXPECT_EQ(client.BodyType(), "text/html");
    EXPECT_EQ(client.SuggestedFileName(), "setup.htm");
}

} // namespace
