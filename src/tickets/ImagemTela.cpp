/*
 * Takes screen pictures through platform::CapturaTela and writes them as JPEG to one fixed path,
 * which each capture overwrites. Both capture methods end in gravar, which creates the folder
 * first.
 */
#include "ImagemTela.h"

#include "platform/CapturaTela.h"
#include "platform/PlatformInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>

const QString ImagemTela::kNomeArquivo = QStringLiteral("ImgForm.jpg");

QString ImagemTela::Caminho()
{
    return platform::PlatformInfo::dataDir() + QStringLiteral("/IMG_TELA/") + kNomeArquivo;
}

QImage ImagemTela::Reduzir(const QImage& imagem)
{
    // Example: a 1366×768 picture becomes 900 wide and 768·900/1366 = 506 high (truncated). A
    // picture 900 wide or narrower is returned unchanged. The 64-bit product keeps height×900 from
    // overflowing int.
    if (imagem.width() <= kLarguraMaxima) return imagem;
    const int altura =
        static_cast<int>(static_cast<qint64>(imagem.height()) * kLarguraMaxima / imagem.width());
    return imagem.scaled(kLarguraMaxima, altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool ImagemTela::gravar(const QImage& imagem)
{
    const QString caminho = Caminho();
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath())) return false;
    QImageWriter escritor(caminho, "jpeg");
    escritor.setQuality(kQualidade);
    // A failed write removes the file, so a partial picture is not left at the path.
    if (escritor.write(imagem)) return true;
    // A half-written picture must not be sent with a ticket.
    QFile::remove(caminho);
    return false;
}

bool ImagemTela::CapturarJanela(const QWidget* janela)
{
    if (!janela) return false;
    // A top-level window is taken with its frame (title bar and borders). A child widget is taken
    // by its own rectangle, mapped to screen coordinates.
    const QRect area = janela->isWindow() ? janela->frameGeometry()
                                          : QRect(janela->mapToGlobal(QPoint(0, 0)), janela->size());
    return gravar(Reduzir(platform::CapturaTela::current().Capturar(area)));
}

bool ImagemTela::CapturarAreaTrabalho(const QString& classeJanela)
{
    platform::CapturaTela& captura = platform::CapturaTela::current();
    const QRect trabalho = captura.AreaTrabalho();
    const QWidget* alvo = nullptr;
    if (!classeJanela.isEmpty())
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && QLatin1String(w->metaObject()->className()) == classeJanela) alvo = w;
    if (!alvo) return gravar(captura.Capturar(trabalho));
    // Everything outside the chosen window is painted black. The window's capture is drawn at its
    // offset from the working area's corner. This path and the one above do not go through
    // Reduzir.
    QImage imagem(trabalho.size(), QImage::Format_RGB32);
    imagem.fill(Qt::black);
    const QRect area = alvo->frameGeometry();
    QPainter(&imagem).drawImage(area.topLeft() - trabalho.topLeft(), captura.Capturar(area));
    return gravar(imagem);
}
