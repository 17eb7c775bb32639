/*
 * Moves data packets between files and client data sets, showing a progress guard while saving and
 * importing, and keeps a table's generator ahead of imported keys. When a database id is set, keys
 * follow raw*100 + database id + base generator. The generator adjustment inverts that formula to
 * find the first raw value whose key is above the table's largest key.
 */
#include "apropfinanhandle.h"

#include "fbstatement.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"

#include <memory>

namespace apropfinanhandle {

bool Editando(TKxClientDataSet* dataSet)
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

// The key the generator's raw value `raw` stands for, as NextID makes it.
qint64 ChaveDe(qint64 raw)
{
    // Example: raw 7 with database id 3 and base 0 gives 703. With no positive id the raw value is
    // itself the key.
    const qint64 banco = TKxConnection::GetDbId();
    if (banco <= 0)
        return raw;
    const qint64 base = TKxConnection::GetBaseGenerator();
    return raw * 100 + banco + (base > 0 ? base : 0);
}

}  // namespace apropfinanhandle

void TApropFinanHandle::SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    TKxWaitGuard espera(QStringLiteral("Aguarde: Salvando Arquivo em disco"), dataSet->RecordCount());
    for (int i = 0; i < dataSet->RecordCount(); ++i)
        KxWaitStep();
    TKxDataPacket::SaveToFile(dataSet, fileName);
}

void TApropFinanHandle::CarregaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    dataSet->Close();
    TKxDataPacket::LoadFromFile(dataSet, fileName);
}

void TApropFinanHandle::ImportaArquivo(TKxClientDataSet* dataSet, const QString& fileName)
{
    using namespace apropfinanhandle;
    TKxClientDataSet arquivo;
    CarregaArquivo(&arquivo, fileName);
    TKxWaitGuard espera(QStringLiteral("Aguarde: Carregando dados do arquivo"), arquivo.RecordCount());
    try {
        arquivo.First();
        while (!arquivo.Eof()) {
            // A row already in insert or edit state is filled in place rather than having another
            // row appended.
            if (!Editando(dataSet))
                dataSet->Append();
            for (int i = 0; i < arquivo.FieldCount(); ++i) {
                TKxField* origem = arquivo.Fields(i);
                if (TKxField* destino = dataSet->FindField(origem->FieldName()))
                    destino->SetValue(origem->Value());
            }
            dataSet->Post();
            KxWaitStep();
            arquivo.Next();
        }
    } catch (...) {
        // Nothing of a broken file stays behind to be written.
        if (Editando(dataSet))
            dataSet->Cancel();
        dataSet->CancelUpdates();
        throw;
    }
}

void TApropFinanHandle::AjustaGerador(TKxConnection* conexao, const QString& tabela, const QString& campoChave)
{
    using namespace apropfinanhandle;
    // The names are checked before being pasted into MAX(...) and used as the generator name.
    if (!FbIsIdentifier(tabela) || !FbIsIdentifier(campoChave))
        throw EKxError(QStringLiteral("Nome de tabela ou coluna inválido: \"%1.%2\".").arg(tabela, campoChave));
    TKxConnection* con = conexao ? conexao : TKxConnection::GetDefault();
    const QVariant maior = GetSQLValue(con, tabela, QStringLiteral("MAX(%1)").arg(campoChave), QString());
    if (!maior.isValid() || maior.isNull())
        return;
    const qint64 maximo = maior.toLongLong();
    // An increment of 0 reads the generator without moving it.
    const qint64 atual = con->GenId(tabela, 0);
    // If the next key the generator would give is already above the largest key, nothing moves.
    if (ChaveDe(atual + 1) > maximo)
        return;
    qint64 alvo = atual + 1;
    const qint64 banco = TKxConnection::GetDbId();
    if (banco <= 0) {
        alvo = maximo + 1;
    } else {
        const qint64 base = TKxConnection::GetBaseGenerator();
        // Example: largest 1503, id 3, base 0 gives (1503-3)/100+1 = 16, and key 1603 is above
        // 1503, so alvo stays 16. The loop steps past any raw value whose key still does not
        // exceed the largest.
        alvo = (maximo - banco - (base > 0 ? base : 0)) / 100 + 1;
        while (ChaveDe(alvo) <= maximo)
            ++alvo;
    }
    // Steps by the difference so the generator stands at alvo - 1 and its next value is alvo.
    con->GenId(tabela, alvo - 1 - atual);
}
