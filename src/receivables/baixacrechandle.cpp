#include "baixacrechandle.h"

#include "fincrec.h"
#include "fincrecdocbaixa.h"

#include "fininstantaneo.h"
#include "finretry.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

namespace baixacrec {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// What a posting changes in memory, so that a rerun or another try starts
// from the receipt as the user typed it.
const QStringList& CamposTitulo()
{
    static const QStringList campos{"VALORRECEBIDO", "VALORBRUTORECEBIDO", "FK_SITUACAO",
                                    "DTOCORRENCIA",  "DTLIQUIDACAO",       "DTBASEPAGAMENTOCOMISSAO"};
    return campos;
}

const QStringList& CamposBaixa()
{
    static const QStringList campos{"FK_SITUACAO", "FK_USUARIOS", "FK_CONTACORRENTE", "DTOCORRENCIA",
                                    "VALORADIANTAMENTO"};
    return campos;
}

}  // namespace baixacrec

bool TBaixaCRecHandle::Baixa(TfinCRec* titulo, const TValoresBaixaCRec& valores)
{
    titulo->Baixa()->SetTitulo(titulo);
    titulo->Baixa()->Lanca(valores);
    const bool baixou = titulo->EfetuaBaixa(valores.GeraMovimento, valores.Conciliado, valores.NotaDevolucao);
    if (baixou && !valores.NumeroBancario.isEmpty())
        titulo->AtribuiNumeroBancario(titulo->DataSet()->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt(),
                                      valores.NumeroBancario);
    return baixou;
}

bool TBaixaCRecHandle::Efetua(TfinCRec* titulo, const QList<TCompensacaoCRec>& compensacoes,
                              const TCompensa& compensa, const TRegistra& registra)
{
    using namespace baixacrec;
    TKxDataSet* t = titulo->GetValidQry();
    TKxDataSet* b = titulo->Baixa()->DataSet();
    if (!t || t->IsEmpty())
        throw EKxError(U("-Nenhum título carregado para a baixa!"));
    if (!compensacoes.isEmpty() && !compensa)
        throw EKxError(U("-Compensação sem baixa dos títulos a pagar!"));
    for (const TCompensacaoCRec& c : compensacoes)
        if (c.Valor.Sign() <= 0)
            throw EKxError(U("-Valor de compensação inválido para o título a pagar %1!").arg(c.TituloPagar));
    const qint64 codCliFor = titulo->CodCliFor();
    bool baixou = false;
    TFinRetry::Executa(titulo->Connection(), [&] {
        TfinInstantaneo antesTitulo(t, CamposTitulo());
        TfinInstantaneo antesBaixa(b, CamposBaixa());
        try {
            if (titulo->CodCliFor() == 0)
                titulo->SetCodCliFor(t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt());
            baixou = titulo->EfetuaBaixa(true, false, nullptr);
            if (baixou) {
                for (const TCompensacaoCRec& c : compensacoes)
                    compensa(c);
                if (registra)
                    registra(t->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsLargeInt(),
                             t->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt(), false);
            }
        } catch (...) {
            antesTitulo.Restaura();
            antesBaixa.Restaura();
            titulo->SetCodCliFor(codCliFor);
            baixou = false;
            throw;
        }
    });
    return baixou;
}

bool TBaixaCRecHandle::Cancela(TfinCRec* titulo, qint64 baixa, const TRegistra& registra)
{
    using namespace baixacrec;
    bool cancelou = false;
    try {
        TFinRetry::Executa(titulo->Connection(), [&] {
            titulo->Baixa()->SetTitulo(titulo);
            cancelou = titulo->Baixa()->CancelaBaixa(baixa);
            if (cancelou && registra) {
                TKxDataSet* t = titulo->GetValidQry();
                registra(t->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsLargeInt(),
                         t->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt(), true);
            }
        });
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        throw EKxError(U("-Erro no cancelamento da Baixa !\r\nMensage: ") + erro.Message());
    }
    return cancelou;
}

TKxDecimal TBaixaCRecHandle::ValorCompensacao(const TKxDecimal& valorRecebido, const TKxDecimal& outrasDeducoes,
                                              const TKxDecimal& saldoPagar)
{
    return titulo::ValorCompensacao(valorRecebido, outrasDeducoes, saldoPagar);
}

bool TBaixaCRecHandle::PermiteCancelar(qint64 baixa)
{
    const auto movimentos = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT FK_SITUACAO, DTCONCILIACAO FROM FINMOVCTACORR "
                                                         "WHERE FK_ORIGEMDOC = 50 AND FK_ORIGEMDOCID = :BAIXA"),
                                          {{QStringLiteral("BAIXA"), baixa}});
    if (movimentos.isEmpty())
        return true;
    for (const kxsql::TRow& m : movimentos) {
        const int situacao = m[0].isNull() ? 0 : m[0].toInt();
        if ((situacao == 1 || situacao == 4) && m[1].isNull())
            return true;
    }
    return false;
}

bool TBaixaCRecHandle::TemBaixaRenegociacao(qint64 titulo)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM FINCRECDOCBAIXA B JOIN FINCRECDOCBAIXALINK L "
                                         "ON L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA WHERE L.FK_CREC = :TITULO "
                                         "AND B.FK_TIPODOC = 160 AND B.FK_SITUACAO <> 3"),
                          {{QStringLiteral("TITULO"), titulo}})
                .isEmpty();
}
