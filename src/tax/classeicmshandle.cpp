/*
 * Saves the three ICMS class data sets as data packets side by side and loads them back as new
 * rows. Saving writes the class packet under the given name, and the rate and exception packets
 * under names made by swapping its extension. Loading reads all three packets into local client
 * data sets. It copies each class row into the target, then copies the rate and exception rows
 * whose link holds that class's old key, tying them to the key the target gave the new row. The
 * changes are applied inside one transaction when the connection had none open; on any exception
 * that transaction is rolled back and the targets' pending changes are discarded before
 * rethrowing.
 */
#include "classeicmshandle.h"

#include "kxconnection.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxwaitsink.h"

#include <QFileInfo>

namespace classeicmshandle {

// Replaces the text after the file name's last dot with extensao, which carries its own dot, and
// appends it when there is no suffix. For example, "classes.dat" with ".ic1" has suffix "dat" and
// base "classes", giving "classes.ic1", while "classes" also gives "classes.ic1".
QString TrocaExtensao(const QString& fileName, const char* extensao)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // The extra 1 also drops the dot itself, so the dot in extensao is not doubled.
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + QLatin1String(extensao);
}

// A new row of the target with the file row's columns, keys left to the
// target's generator, tied to the new class.
void CopiaLinha(TKxClientDataSet* origem, TKxDataSet* destino, const QVariant& classe)
{
    destino->Append();
    for (int i = 0; i < origem->FieldCount(); ++i) {
        const TKxField* from = origem->Fields(i);
        // The prefix test ignores case, so a column named "pk_x" is skipped as well.
        if (from->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive))
            continue;
        // File columns the target lacks are dropped without error.
        if (TKxField* to = destino->FindField(from->FieldName()))
            to->SetValue(from->Value());
    }
    // An invalid QVariant means the row is a class itself and gets no link.
    if (classe.isValid())
        destino->FieldByName(QStringLiteral("FK_CLASSEICMS"))->SetValue(classe);
    destino->Post();
}

// Abandons a pending insert or edit first, because CancelUpdates follows. It then drops every
// cached change, so no copied row stays behind. A data set that is not active is left alone.
void Descarta(TKxDataSet* dataSet)
{
    if (!dataSet->Active())
        return;
    if (dataSet->State() == dsInsert || dataSet->State() == dsEdit)
        dataSet->Cancel();
    dataSet->CancelUpdates();
}

}  // namespace classeicmshandle

QString TClasseICMSHandle::ArquivoAliquotas(const QString& fileName)
{
    return classeicmshandle::TrocaExtensao(fileName, ".ic1");
}

QString TClasseICMSHandle::ArquivoOrigDest(const QString& fileName)
{
    return classeicmshandle::TrocaExtensao(fileName, ".ic2");
}

void TClasseICMSHandle::SalvaArquivo(TKxClientDataSet* classes, TKxClientDataSet* aliquotas,
                                     TKxClientDataSet* excecoes, const QString& fileName)
{
    TKxWaitGuard aguarde(QStringLiteral("Aguarde: Salvando Arquivo em disco"), classes->RecordCount());
    TKxDataPacket::SaveToFile(classes, fileName);
    TKxDataPacket::SaveToFile(aliquotas, ArquivoAliquotas(fileName));
    TKxDataPacket::SaveToFile(excecoes, ArquivoOrigDest(fileName));
}

void TClasseICMSHandle::CarregaArquivo(TKxDataSet* classes, TKxDataSet* aliquotas, TKxDataSet* excecoes,
                                       const QString& fileName)
{
    using namespace classeicmshandle;
    // All three files are read before anything is written: a missing rate or
    // exception file refuses the load.
    TKxClientDataSet arqClasses;
    TKxClientDataSet arqAliquotas;
    TKxClientDataSet arqExcecoes;
    TKxDataPacket::LoadFromFile(&arqClasses, fileName);
    TKxDataPacket::LoadFromFile(&arqAliquotas, ArquivoAliquotas(fileName));
    TKxDataPacket::LoadFromFile(&arqExcecoes, ArquivoOrigDest(fileName));

    TKxWaitGuard aguarde(QStringLiteral("Aguarde: Carregando dados do arquivo"), arqClasses.RecordCount());
    TKxConnection* connection = classes->Connection() ? classes->Connection() : TKxConnection::GetDefault();
    // When a transaction is already open, the writes join it and the caller decides whether to
    // commit or roll back; this method commits only what it opened.
    const bool propria = !connection->InTransaction();
    try {
        const QString chaveArquivo = QStringLiteral("PK_CLASSEICMS");
        const QString ligacao = QStringLiteral("FK_CLASSEICMS");
        for (arqClasses.First(); !arqClasses.Eof(); arqClasses.Next()) {
            const QVariant antiga = arqClasses.FieldByName(chaveArquivo)->Value();
            CopiaLinha(&arqClasses, classes, QVariant());
            // The key is read from the target after Post, so it holds the new row's value, not the
            // file's.
            const QVariant nova = classes->FieldByName(chaveArquivo)->Value();
            for (arqAliquotas.First(); !arqAliquotas.Eof(); arqAliquotas.Next()) {
                // The links are compared as text, so the match does not depend on the variant type
                // each packet gives. Both detail files are scanned in full for each class.
                if (arqAliquotas.FieldByName(ligacao)->AsString() == antiga.toString())
                    CopiaLinha(&arqAliquotas, aliquotas, nova);
            }
            for (arqExcecoes.First(); !arqExcecoes.Eof(); arqExcecoes.Next()) {
                if (arqExcecoes.FieldByName(ligacao)->AsString() == antiga.toString())
                    CopiaLinha(&arqExcecoes, excecoes, nova);
            }
            // Advances the wait indicator, which was sized by the number of classes in the file.
            KxWaitStep();
        }
        // The transaction opens only after every row is copied in memory, so reading and copying
        // hold no transaction.
        if (propria)
            connection->StartTransaction();
        classes->ApplyChanges();
        // Details bound to the class set were written with it.
        if (aliquotas->MasterTable() != classes)
            aliquotas->ApplyChanges();
        if (excecoes->MasterTable() != classes)
            excecoes->ApplyChanges();
        if (propria)
            connection->Commit();
    } catch (...) {
        // InTransaction is checked because the failure may come before StartTransaction ran.
        if (propria && connection->InTransaction())
            connection->Rollback();
        // The details are discarded before the class set they may depend on.
        Descarta(excecoes);
        Descarta(aliquotas);
        Descarta(classes);
        throw;
    }
}
