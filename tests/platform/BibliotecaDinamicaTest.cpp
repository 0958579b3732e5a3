/*
 * Checks the loader for libraries opened at run time and the two shared library objects built on
 * it. A BibliotecaDinamica whose file cannot be opened, or that is asked for a symbol the file
 * lacks, becomes unusable, and its error text names what was missing. The curl and ALSA tests call
 * the library functions directly, after asserting that the shared instance loaded. They use a
 * loopback port with no server and ALSA's "null" device, so neither network nor sound hardware is
 * needed.
 */
#include "platform/BibliotecaAlsa.h"
#include "platform/BibliotecaCurl.h"
#include "platform/BibliotecaDinamica.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(BibliotecaDinamicaTest, AMissingLibraryOrSymbolLeavesItUnusableWithTheLoadersWords)
{
    platform::BibliotecaDinamica ausente("libgavinet-nao-existe.so.0");
    EXPECT_FALSE(ausente.usavel());
    EXPECT_TRUE(ausente.erro().contains(QStringLiteral("libgavinet-nao-existe.so.0"))) << ausente.erro().toStdString();
    void (*f)() = nullptr;
    // Looking up a symbol in a library that never opened leaves the target pointer null.
    ausente.resolver("qualquer", f);
    EXPECT_EQ(f, nullptr);

    platform::BibliotecaDinamica curl("libcurl.so.4");
    CURL* (*iniciar)() = nullptr;
    curl.resolver("curl_easy_init", iniciar);
    EXPECT_TRUE(curl.usavel());
    EXPECT_NE(iniciar, nullptr);
    // One failed lookup makes the whole library unusable, even though an earlier lookup in it
    // succeeded.
    curl.resolver("curl_nao_existe", f);
    EXPECT_FALSE(curl.usavel());
    EXPECT_TRUE(curl.erro().contains(QStringLiteral("curl_nao_existe"))) << curl.erro().toStdString();
}

// The program's curl_* calls reach the library opened on first use.
TEST(BibliotecaDinamicaTest, CurlCallsGoThroughTheLibraryOpenedOnFirstUse)
{
    ASSERT_TRUE(platform::BibliotecaCurl::instancia().carregada()) << platform::BibliotecaCurl::instancia().erro().toStdString();
    CURL* c = curl_easy_init();
    ASSERT_NE(c, nullptr);
    // Port 1 on loopback normally has no listener, so perform fails with CURLE_COULDNT_CONNECT
    // well inside the 2000 ms connect limit.
    EXPECT_EQ(curl_easy_setopt(c, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 2000L), CURLE_OK);
    // A curl_off_t value goes through setopt here, alongside the pointer and long options above.
    EXPECT_EQ(curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(10)), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(c), CURLE_COULDNT_CONNECT);
    long codigo = -1;
    EXPECT_EQ(curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo), CURLE_OK);
    // No response arrived, so curl reports a response code of 0.
    EXPECT_EQ(codigo, 0);
    EXPECT_STREQ(curl_easy_strerror(CURLE_COULDNT_CONNECT), "Couldn't connect to server");
    curl_easy_cleanup(c);
}

} // namespace

namespace {

// The tone player's snd_* calls reach ALSA opened on first use; its "null" device plays
// without sound hardware.
TEST(BibliotecaDinamicaTest, AlsaCallsGoThroughTheLibraryOpenedOnFirstUse)
{
    ASSERT_TRUE(platform::BibliotecaAlsa::instancia().carregada());
    snd_pcm_t* pcm = nullptr;
    // Opened non-blocking so the open itself cannot wait, then switched back to blocking so writei
    // and drain wait for the data.
    ASSERT_EQ(snd_pcm_open(&pcm, "null", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK), 0);
    EXPECT_EQ(snd_pcm_nonblock(pcm, 0), 0);
    EXPECT_EQ(snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, 44100, 1, 100000), 0);
    // 441 mono frames at 44100 Hz is 10 ms of silence, and writei returns the number of frames
    // written.
    const std::vector<short> silencio(441, 0);
    EXPECT_EQ(snd_pcm_writei(pcm, silencio.data(), silencio.size()), 441);
    EXPECT_EQ(snd_pcm_drain(pcm), 0);
    EXPECT_EQ(snd_pcm_close(pcm), 0);
}

} // namespace
