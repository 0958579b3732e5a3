#include "platform/BibliotecaCurl.h"
#include "platform/BibliotecaDinamica.h"

#include <gtest/gtest.h>

namespace {

TEST(BibliotecaDinamicaTest, AMissingLibraryOrSymbolLeavesItUnusableWithTheLoadersWords)
{
    platform::BibliotecaDinamica ausente("libgavinet-nao-existe.so.0");
    EXPECT_FALSE(ausente.usavel());
    EXPECT_TRUE(ausente.erro().contains(QStringLiteral("libgavinet-nao-existe.so.0"))) << ausente.erro().toStdString();
    void (*f)() = nullptr;
    ausente.resolver("qualquer", f);
    EXPECT_EQ(f, nullptr);

    platform::BibliotecaDinamica curl("libcurl.so.4");
    CURL* (*iniciar)() = nullptr;
    curl.resolver("curl_easy_init", iniciar);
    EXPECT_TRUE(curl.usavel());
    EXPECT_NE(iniciar, nullptr);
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
    EXPECT_EQ(curl_easy_setopt(c, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 2000L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(10)), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(c), CURLE_COULDNT_CONNECT);
    long codigo = -1;
    EXPECT_EQ(curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo), CURLE_OK);
    EXPECT_EQ(codigo, 0);
    EXPECT_STREQ(curl_easy_strerror(CURLE_COULDNT_CONNECT), "Couldn't connect to server");
    curl_easy_cleanup(c);
}

} // namespace
