// The relay envelope: building one for a command and opening the practice server's answer.
#include "bench/Budget.h"
#include "engine/core/Log.h"
#include "practice/Base64.h"
#include "practice/ESConnect.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sarnevo;

struct Keys {
    PKeyPtr relay;
    Keys() {
        engine::Log::SetEcho(false);
        relay = Crypto::GenerateOnCurve("brainpoolP256r1");
        Crypto c;
        ESConnect::sessionKey =
            c.CalcSessionKey(Base64::Encode(Crypto::PublicKeyDer(relay.get())), ESConnect::keyTemp);
        ESConnect::kalteroUid = "5d1e0c7a-3b42-4f7e-9a61-2c8f0e4b9d13";
    }
};

// Budget: 50 µs for envelope build + answer decryption of a 1 KB command and a 1 KB answer.
void BM_EnvelopeAndAnswer1KB(benchmark::State& state) {
    static Keys keys;
    ESConnect link;
    const std::string command =
        "searchpat?sessionId=0123456789abcdef&patname=" + std::string(960, 'x') + "&offset=0";
    Json answer = {{"error", 0}, {"result", Json::array()}};
    while (answer.dump().size() < 1024)
        answer["result"].push_back(
            {{"patname", "Müller"}, {"patvorname", "Hans"}, {"gebdatum", "01.02.1960"}, {"patnr", "1001"}});
    HttpResponse r;
    r.body = "\"" + Base64::Encode(link.crypto.EncryptWithAES(answer.dump(), ESConnect::sessionKey)) + "\"";
    for (auto _ : state) {
        Bytes env = link.GetEncrpytedJSONCommand(command);
        auto opened = link.DecryptResponse(r);
        benchmark::DoNotOptimize(env.data());
        benchmark::DoNotOptimize(opened);
    }
    sarnevo::bench::Budget(state, "us", 50);
}
BENCHMARK(BM_EnvelopeAndAnswer1KB);

// Not budgeted on its own: the part of the above that is the key agreement of a participant fetch.
void BM_CalcSessionKey(benchmark::State& state) {
    static Keys keys;
    Crypto c;
    const std::string relayKey = Base64::Encode(Crypto::PublicKeyDer(keys.relay.get()));
    for (auto _ : state) {
        PKeyPtr temp;
        benchmark::DoNotOptimize(c.CalcSessionKey(relayKey, temp));
    }
}
BENCHMARK(BM_CalcSessionKey);

} // namespace

BENCHMARK_MAIN();
