// The executable cannot be loaded as a library (it is position-independent), so its
// exports are checked in its dynamic symbol table, and the wrappers are called from a
// copy compiled into this test program.
#include "app/ExportedRoutines.cpp"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ExportedRoutines, EstaoNaTabelaDeSimbolosDinamicos)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(GAVINET_APP_EXECUTABLE)});
    ASSERT_TRUE(nm.waitForFinished(30000)) << "nm não terminou";
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    const QString simbolos = QString::fromLocal8Bit(nm.readAllStandardOutput());
    for (const char* nome : {"desFormataCGCCPF", "des", "formataCGCCPF", "CgcCpfValido"}) {
        // A text symbol with exactly this name: C linkage, no C++ decoration.
        const QRegularExpression linha(QStringLiteral("^[0-9a-f]+ T %1$").arg(QLatin1String(nome)),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(linha.match(simbolos).hasMatch()) << nome;
    }
}

TEST(ExportedRoutines, ChamadasEmC)
{
    EXPECT_STREQ(desFormataCGCCPF("11.222.333/0001-81"), "11222333000181");
    EXPECT_STREQ(desFormataCGCCPF(nullptr), "");
    EXPECT_STREQ(formataCGCCPF("11144477735"), "111.444.777-35");
    EXPECT_STREQ(formataCGCCPF("12-3"), "123");
    EXPECT_TRUE(CgcCpfValido("111.444.777-35"));
    EXPECT_FALSE(CgcCpfValido("111.444.777-36"));
    EXPECT_FALSE(CgcCpfValido(nullptr));

    // Non-ASCII Windows-1252 bytes around the digits are simply dropped.
    EXPECT_STREQ(formataCGCCPF("CNPJ n\xBA 11222333000181"), "11.222.333/0001-81");

    char texto[] = "a1b2";
    EXPECT_EQ(des(texto), texto);
    EXPECT_STREQ(texto, "12");
}

TEST(ExportedRoutines, ResultadoValeAteAProximaChamada)
{
    const char* primeiro = formataCGCCPF("11144477735");
    const std::string copia = primeiro;
    // Another routine has its own buffer.
    desFormataCGCCPF("999");
    EXPECT_STREQ(primeiro, copia.c_str());
}

} // namespace
