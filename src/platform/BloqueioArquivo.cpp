#include "BloqueioArquivo.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

bool BloqueioArquivo::TravadoPorOutro(const QString& caminho)
{
    const QByteArray nome = QFile::encodeName(caminho);
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A shared lock is refused only while someone holds an exclusive one; ours goes at close.
    bool travado = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        travado = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return travado;
}

} // namespace platform
