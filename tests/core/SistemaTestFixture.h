#pragma once

#include "core/RecordingMessageBoxes.h"
#include "core/TSistema.h"
#include "db/Win1252.h"
#include "platform/PlatformInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each test gets its own executable folder with its own Parametros.ini, a fresh system
// services instance and boxes that are recorded instead of shown.
class SistemaTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::PlatformInfo::setExecutableDirForTests(m_dir.path());
        TSistema::DestruirInstancia();
    }

    void TearDown() override
    {
        TSistema::DestruirInstancia();
        platform::PlatformInfo::setExecutableDirForTests(QString());
    }

    QString exeDir() const { return m_dir.path(); }

    // The suite's settings files are Windows-1252 with CRLF line ends.
    void writeIni(const QString& text)
    {
        QString crlf = text;
        crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QFile f(m_dir.filePath(QStringLiteral("Parametros.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(db::Win1252::encode(crlf));
    }

    QTemporaryDir m_dir;
    RecordingMessageBoxes m_boxes{RecordingMessageBoxes::Install::AsCurrent};
};
