#include "baixacpaghandle.h"

#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "baixacrechandle.h"
#include "erpinfo.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"
#include "fininstantaneo.h"
#include "finretry.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"

namespace baixacpag {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

// What a posting changes in memory, so that a rerun or another try starts
// from the write-off as the user typed it.
const QStringList& CamposTitulo()
{
    static const QStringList campos{"VALORPAGO", "VALORBRUTOPAGO", "FK_SITUACAO", "DTOCORRENCIA", "DTLIQUIDACAO"};
    return campos;
}

const QStringList& CamposBaixa()
{
    static const QStringList campos{"FK_SITUACAO", "FK_USUARIOS", "FK_CONTACORRENTE", "DTOCORRENCIA"};
    return campos;
}

}  // namespace baixacpag

bool TBaixaCPagHandle::Efetua(TfinCPag* titulo, const QList<TCompensacaoCPag>& compensacoes)
{
    using namespace baixacpag;
    TKxDataSet* t = titulo ? titulo->GetValidQry() : nullptr;
    if (!t || !t->Active() || t->IsEmpty())
        throw EKxError(U("-Nenhum título carregado para a baixa!"));
    TKxDataSet* b = titulo->DocBaixa()->DataSet();
    for (const TCompensacaoCPag& c : compensacoes)
        if (c.Valor.Sign() <= 0)
            throw EKxError(U("-Valor de compensação inválido para o título a receber %1!").arg(c.TituloReceber));
    bool baixou = false;
    TFinRetry::Executa(titulo->Connection(), [&] {
        TfinInstantaneo antesTitulo(t, CamposTitulo());
        TfinInstantaneo antesBaixa(b, CamposBaixa());
        try {
            baixou = titulo->EfetuaBaixa(true, nullptr);
            if (baixou)
                for (const TCompensacaoCPag& c : compensacoes)
                    CompensaTituloReceber(c);
        } catch (...) {
            antesTitulo.Restaura();
            antesBaixa.Restaura();
            baixou = false;
            throw;
        }
    });
    return baixou;
}

bool TBaixaCPagHandle::Baixa(TfinCPag* titulo, const TValoresBaixaCPag& valores)
{
    titulo->DocBaixa()->SetTitulo(titulo);
    titulo->DocBaixa()->Lanca(valores);
    return titulo->EfetuaBaixa(valores.GeraMovimento, valores.NotaDevolucao);
}

bool TBaixaCPagHandle::BaixaPendente(TfinCPag* titulo, qint64 baixa, bool geraMovimento)
{
    titulo->DocBaixa()->SetTitulo(titulo);
    if (!titulo->DocBaixa()->Load(baixa))
        return false;
    return titulo->EfetuaBaixa(geraMovimento, nullptr);
}

TKxDecimal TBaixaCPagHandle::ValorCompensacao(const TKxDecimal& valorPago, const TKxDecimal& outrasDeducoes,
                                              const TKxDecimal& saldoReceber)
{
    return titulo::ValorCompensacao(valorPago, outrasDeducoes, saldoReceber);
}

void TBaixaCPagHandle::CompensaTituloReceber(const TCompensacaoCPag& compensacao)
{
    using namespace baixacpag;
    TEntidadeCustom::Ptr<TfinCRec> receber = TEntidadeCustom::Create<TfinCRec>();
    receber->SetInterativo(false);
    if (!receber->Load(compensacao.TituloReceber))
        throw EKxError(U("-Título a receber de ID %1 não localizado para a compensação!").arg(compensacao.TituloReceber));
    TValoresBaixaCRec valores;
    valores.ValorDocto = compensacao.Valor;
    valores.OutrasDeducoes = compensacao.Valor;
    valores.DescricaoDeducoes = U("VALOR COMPENSAÇÃO");
    valores.Data = receber->Connection()->DATE();
    valores.TipoDoc = 170;
    valores.NumDocto = QStringLiteral("Baixa p/ Compens");
    valores.Usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    valores.GeraMovimento = false;
    try {
        TBaixaCRecHandle::Baixa(receber.get(), valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(U("-Compensação do título a receber não gravada:\r\n") + e.Message());
    }
}

qint64 TBaixaCPagHandle::TituloParaBaixa(const QString& informado, int empresa)
{
    const QString texto = informado.trimmed();
    if (texto.isEmpty())
        return 0;
    const QVariantMap comuns{{QStringLiteral("EMPRESA"), empresa},
                             {QStringLiteral("PENDENTE"), int(SitCPagPendente)},
                             {QStringLiteral("PARCIAL"), int(SitCPagBaixaParcial)}};
    const QString aberto = QStringLiteral(" AND FK_EMPRESAS = :EMPRESA AND FK_SITUACAO IN (:PENDENTE, :PARCIAL)");
    bool numero = false;
    const qint64 id = texto.toLongLong(&numero);
    if (numero && id > 0) {
        QVariantMap params = comuns;
        params.insert(QStringLiteral("ID"), id);
        const auto linhas = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT PK_CPAG FROM FINCPAG WHERE PK_CPAG = :ID") + aberto,
                                          params);
        if (!linhas.isEmpty())
            return kxsql::Key(linhas.first().value(0));
    }
    QVariantMap params = comuns;
    params.insert(QStringLiteral("DOCTO"), texto);
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 2 PK_CPAG FROM FINCPAG WHERE TRIM(NUMDOCTO) = :DOCTO") + aberto, params);
    return linhas.size() == 1 ? kxsql::Key(linhas.first().value(0)) : 0;
}
