/*
 * Fills the report runner's table of window callbacks with this program's dialogs. Each lambda
 * builds its window on the stack with r.dono() as parent, runs it modally and turns the outcome
 * into what the runner expects. A cancel gives 0 for the save option and std::nullopt for the
 * description and ordering questions.
 */
#include "JanelasRelatorio.h"

#include "TdmFastReport.h"
#include "TfrmFastRepSalvar.h"
#include "TfrmFastRepSaveAs.h"
#include "TfrmFastRepSelec.h"
#include "TfrmOrdenacaoRelatorio.h"
#include "TfrmPreviewFastReport.h"
#include "TfrmPreviewRelatorio.h"
#include "TfrmProjetoRelatorio.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPrintDialog>
#include <QUrl>
#include <QUrlQuery>

void JanelasRelatorio::instalar()
{
    // A reference, so the shared default table is edited in place.
    TdmFastReport::Janelas& j = TdmFastReport::janelasPadrao();
    j.selecionar = [](TdmFastReport& r) {
        TfrmFastRepSelec w(r, r.dono());
        w.exec();
        // Read after exec() whatever its result, so the selection window decides what a cancel
        // yields.
        return w.Codigo();
    };
    j.visualizar = [](TdmFastReport& r) {
        TfrmPreviewRelatorio w(r, r.dono());
        w.exec();
    };
    j.visualizarProprio = [](TdmFastReport& r) {
        TfrmPreviewFastReport w(r, r.dono());
        w.ShowModal();
    };
    j.projetar = [](TdmFastReport& r) {
        TfrmProjetoRelatorio w(r, r.dono());
        w.exec();
    };
    j.opcoesSalvar = [](TdmFastReport& r) {
        TfrmFastRepSalvar w(r.dono());
        return w.ShowModal() == QDialog::Accepted ? w.Opcao() : 0;
    };
    j.descricao = [](TdmFastReport& r, const QString& atual) -> std::optional<QString> {
        TfrmFastRepSaveAs w(r.cdsRepForm(), r.dono());
        // The current description is offered for editing, and the edited text is returned only on
        // acceptance.
        w.edDesc()->setText(atual);
        if (w.ShowModal() != QDialog::Accepted)
            return std::nullopt;
        return w.edDesc()->text();
    };
    j.dialogoImpressao = [](QPrinter& impressora) {
        QPrintDialog d(&impressora);
        // QPrintDialog writes the chosen settings into impressora; true only when accepted.
        return d.exec() == QDialog::Accepted;
    };
    j.dialogoOrdenacao = [](TdmFastReport& r) -> std::optional<std::pair<QString, QString>> {
        TfrmOrdenacaoRelatorio w(r, r.dono());
        if (w.exec() != QDialog::Accepted)
            return std::nullopt;
        // The dataset name first, then the ordering chosen for it.
        return std::pair{w.Dataset(), w.Ordem()};
    };
    // The desktop mail program through a mailto link; it cannot carry the attachment,
    // so the body says where the exported file is.
    j.emailDesktop = [](const QString& assunto, const QString&, const QString& anexo) {
        // The unnamed second argument is not used.
        QUrl url(QStringLiteral("mailto:"));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("subject"), assunto);
        q.addQueryItem(QStringLiteral("body"), QStringLiteral("Relatório em anexo: %1").arg(anexo));
        url.setQuery(q);
        QDesktopServices::openUrl(url);
    };
}
