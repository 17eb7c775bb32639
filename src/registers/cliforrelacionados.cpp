#include "cliforrelacionados.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QSet>

namespace cliforrelacionados {

const QString kRelacionado = QStringLiteral("FK_CLIFORRELACIONADOS");
const QString kCentral = QStringLiteral("FK_CLIFORCENTRAL");

qint64 Chave(const TKxField* field)
{
    return !field || field->IsNull() ? 0 : field->AsLargeInt();
}

} // namespace cliforrelacionados

QList<qint64> TCliForRelacionados::CopiaRelacionados(TKxClientDataSet* relacionados, bool semAtual)
{
    using namespace cliforrelacionados;
    QList<qint64> copia;
    if (!relacionados || !relacionados->Active() || relacionados->IsEmpty())
        return copia;
    const int atual = relacionados->RecNo();
    const TKxBookmark marca = relacionados->GetBookmark();
    relacionados->DisableControls();
    for (relacionados->First(); !relacionados->Eof(); relacionados->Next()) {
        if (semAtual && relacionados->RecNo() == atual)
            continue;
        copia.append(Chave(relacionados->FieldByName(kRelacionado)));
    }
    relacionados->GotoBookmark(marca);
    relacionados->EnableControls();
    return copia;
}

QString TCliForRelacionados::MensagemRepetido(const QList<qint64>& copia, const QVariant& relacionado)
{
    bool ok = false;
    const qint64 chave = relacionado.toLongLong(&ok);
    if (!ok || chave == 0 || !copia.contains(chave))
        return QString();
    return QStringLiteral("Atenção, código já consta entre os \"Relacionamentos\".");
}

void TCliForRelacionados::Grava(TKxDataSet* relacionados, qint64 cliForCentral)
{
    using namespace cliforrelacionados;
    if (!relacionados || !relacionados->Active())
        return;
    relacionados->CheckBrowseMode();
    if (relacionados->IsEmpty() && relacionados->ChangeCount() == 0)
        return;
    QSet<qint64> vistos;
    const TKxBookmark marca = relacionados->GetBookmark();
    relacionados->DisableControls();
    try {
        for (relacionados->First(); !relacionados->Eof(); relacionados->Next()) {
            const qint64 relacionado = Chave(relacionados->FieldByName(kRelacionado));
            if (relacionado == 0)
                throw EKxError(QStringLiteral("-Informe o Cliente/Fornecedor relacionado."));
            if (relacionado == cliForCentral)
                throw EKxError(QStringLiteral("-Um Cliente/Fornecedor não pode ser relacionado a ele mesmo."));
            if (vistos.contains(relacionado))
                throw EKxError(MensagemRepetido({relacionado}, relacionado));
            vistos.insert(relacionado);
            if (Chave(relacionados->FieldByName(kCentral)) != cliForCentral) {
                relacionados->Edit();
                relacionados->FieldByName(kCentral)->SetValue(cliForCentral);
                relacionados->Post();
            }
        }
    } catch (...) {
        relacionados->GotoBookmark(marca);
        relacionados->EnableControls();
        throw;
    }
    relacionados->GotoBookmark(marca);
    relacionados->EnableControls();
    relacionados->ApplyChanges();
}
