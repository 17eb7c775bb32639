#include "chequebaixa.h"

#include "printcheque.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

namespace chequebaixa {

QString BancoDaConta(qint64 conta)
{
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT PK_BANCOS FROM VIEWALLCONTACORRENTE "
                                                     "WHERE PK_CONTACORRENTE = :C"),
                                      {{QStringLiteral("C"), conta}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

bool Executa(TPrintCheque& processo)
{
    processo.Baixas = processo.Baixas.trimmed();
    processo.MostraTelaEmissao = true;
    bool gravou = false;
    {
        TKxTransacao tx(GetDefaultConnection());
        try {
            gravou = processo.Executa();
        } catch (const EKxAbort&) {
            throw;
        } catch (const std::exception& e) {
            tx.Rollback();
            const auto* erro = dynamic_cast<const EKxError*>(&e);
            throw EKxError(QString::fromUtf8("-Ocorreu um erro! O cheque emitido sera ignorado pelo sistema.\r\n") +
                           (erro ? erro->Message() : QString::fromLocal8Bit(e.what())));
        }
        if (!gravou)
            return false;
        tx.Commit();
    }
    TGRXMLProp* copia = processo.Params()->FindProp(QStringLiteral("ImprimirCopia"));
    bool imprimeCopia = false;
    if (copia && TGRXMLProp::TextToBool(copia->Value(), &imprimeCopia) && imprimeCopia)
        ImprimeCopia(processo);
    return true;
}

void ImprimeCopia(TPrintCheque& processo)
{
    processo.Copia = true;
    try {
        processo.Executa();
    } catch (...) {
        processo.Copia = false;
        throw;
    }
    processo.Copia = false;
}

} // namespace chequebaixa
