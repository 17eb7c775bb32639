#include "fincheque.h"
#include "baixacpaghandle.h"

#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "erpinfo.h"
#include "fincampos.h"
#include "finconexaopadrao.h"
#include "finmovctacorr.h"
#include "finpreferencia.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "tipodocdao.h"

#include <optional>

// Helpers of this file; named, as the area builds its sources together.
namespace fincheque {

// The number as an integer, when it is one (leading zeros allowed).
std::optional<qint64> NumeroInteiro(const QString& numero)
{
    bool ok = false;
    const qint64 valor = numero.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return valor;
}

QString Campo(TKxDataSet* ds, const char* nome)
{
    return fincampos::Texto(ds, nome);
}

} // namespace fincheque

namespace fcq = fincheque;

TFinCheque::TFinCheque(TKxConnection* connection) : m_connection(connection)
{
    Limpa();
}

TKxConnection* TFinCheque::Conexao() const
{
    return m_connection ? m_connection : TKxConnection::GetDefault();
}

void TFinCheque::Limpa()
{
    Baixas.clear();
    ValorCheque = TKxDecimal(0, 4);
    ContaCorrente = 0;
    Favorecido.clear();
    NumCheque.clear();
    NumeroDocto.clear();
    TipoDoc = 0;
    Indice.clear();
    DtEmissao = QDate();
    CliFor = 0;
    DtPreDatado = QDate();
}

void TFinCheque::AdicionaBaixa(qint64 baixa)
{
    if (baixa != 0)
        Baixas << QString::number(baixa);
}

QString TFinCheque::PalavraTipo(int tipoDoc)
{
    switch (tipoDoc) {
    case 20:
        return QStringLiteral("Cheque");
    case 125:
        return fincampos::U("Borderô");
    case 127:
        return QStringLiteral("Lote Pagto.");
    default:
        return QStringLiteral("Documento");
    }
}

qint64 TFinCheque::GravaCheque(qint64 movimento)
{
    return InsertCheque(movimento, 20);
}

qint64 TFinCheque::GravaBordero(qint64 movimento, const QString& numero)
{
    NumeroDocto = numero;
    return InsertCheque(movimento, 125);
}

qint64 TFinCheque::GravaLote(qint64 movimento, int tipoDoc)
{
    return InsertCheque(movimento, tipoDoc == 0 ? 127 : tipoDoc);
}

void TFinCheque::VerificaNumero()
{
    TKxConnection* c = Conexao();
    const QString numero = NumCheque.trimmed();
    const auto jaEmitido = [&] {
        return !kxsql::Select(c,
                              QStringLiteral("SELECT 1 FROM FINCHEQUE WHERE FK_CONTACORRENTE = :C AND FK_TIPODOC = 20 "
                                             "AND NUMCHEQUE = :N AND COALESCE(SITUACAOCHEQUE, 1) <> 3"),
                              {{"C", ContaCorrente}, {"N", numero}})
                    .isEmpty();
    };
    const QString recusa = fincampos::U("-Cheque nº %1 já emitido nesta conta!").arg(numero);
    // The account row is the counter's lock: a second workstation waits here
    // until the first one ends, and then finds the number taken.
    try {
        kxsql::Select(c,
                      QStringLiteral("SELECT ULTIMOCHEQUE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :C "
                                     "WITH LOCK"),
                      {{"C", ContaCorrente}});
    } catch (const EKxDatabaseError& e) {
        if (e.IsUpdateConflict() && jaEmitido())
            throw EKxError(recusa);
        throw;
    }
    if (!numero.isEmpty() && jaEmitido())
        throw EKxError(recusa);
}

qint64 TFinCheque::InsertCheque(qint64 movimento, int tipoDoc)
{
    TKxConnection* c = Conexao();
    if (tipoDoc == 20)
        VerificaNumero();
    QDate dataDocumento;
    try {
        if (!NumCheque.isEmpty())
            NumeroDocto = NumCheque;
        if (Indice.isEmpty())
            Indice = QStringLiteral("R$");
        // The movement takes the date the row gets, the server's when none was given.
        dataDocumento = DtEmissao.isValid() ? DtEmissao : fincampos::AgoraServidor(c).date();
        const qint64 chave = c->NextID(QStringLiteral("FINCHEQUE"), false);
        kxsql::Exec(c,
                    QStringLiteral("INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_INDICE, VALORCHEQUE, "
                                   "FK_CONTACORRENTE, DTEMISSAO, SITUACAOCHEQUE, FAVORECIDO, FK_TIPODOC, FK_MOVCTACORR, "
                                   "FK_CLIFOR, DTPREDATADO) VALUES (:K, :N, :I, :V, :C, :D, 1, :F, :T, :M, :CF, :P)"),
                    {{"K", chave},
                     {"N", NumeroDocto},
                     {"I", Indice},
                     {"V", QVariant::fromValue(ValorCheque)},
                     {"C", ContaCorrente},
                     {"D", dataDocumento},
                     {"F", Favorecido},
                     {"T", tipoDoc},
                     {"M", movimento},
                     {"CF", CliFor > 0 ? QVariant(CliFor) : QVariant()},
                     {"P", DtPreDatado.isValid() ? QVariant(DtPreDatado) : QVariant()}});
        PkCheque = chave;
        // A number that is not an integer leaves the counter as it was.
        if (tipoDoc == 20) {
            if (const auto numero = fcq::NumeroInteiro(NumCheque))
                GravaUltimoCheque(ContaCorrente, *numero);
        }
    } catch (const EKxError& e) {
        throw EKxError(fincampos::U("-Erro na gravação do ") + PalavraTipo(tipoDoc) + QStringLiteral("\r\n>> ") + e.Message());
    }
    if (tipoDoc != 125 && movimento != 0)
        return PkCheque;
    GravaLinks(tipoDoc);
    const TSqlComando comando = TTipoDocDAO::SqlTipoDoc(tipoDoc);
    const auto tipos = kxsql::Select(c, comando.Sql, comando.Params);
    if (!tipos.isEmpty() && kxsql::Text(tipos[0][8]).trimmed() == QLatin1String("1"))
        GravaMovimento(tipoDoc, dataDocumento);
    return PkCheque;
}

void TFinCheque::GravaLinks(int tipoDoc)
{
    TKxConnection* c = Conexao();
    for (const QString& texto : std::as_const(Baixas)) {
        const qint64 baixa = texto.toLongLong();
        kxsql::Exec(c,
                    QStringLiteral("INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) "
                                   "VALUES (:K, :C, :B)"),
                    {{"K", c->NextID(QStringLiteral("FINCPAGCHEQUELINK"), false)}, {"C", PkCheque}, {"B", baixa}});
        const auto links = kxsql::Select(
            c, QStringLiteral("SELECT FK_CPAG FROM FINCPAGDOCBAIXALINK WHERE FK_CPAGDOCBAIXA = :B"), {{"B", baixa}});
        if (links.isEmpty())
            throw EKxError(fincampos::U("-Não foi encontrado o link entre o documento (%1) de baixa e seu Titulo. "
                             "(TFinCheque.InsertCheque)")
                               .arg(texto));
        const qint64 chaveTitulo = kxsql::Key(links[0][0]);
        Titulos += QString::number(chaveTitulo) + QLatin1Char(',');
        if (tipoDoc != 20 && tipoDoc != 125)
            continue;
        // Only a write-off still waiting for its cheque or borderô is posted:
        // one already posted is not counted twice.
        const auto situacao = kxsql::Select(
            c, QStringLiteral("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :B"), {{"B", baixa}});
        if (situacao.isEmpty())
            continue;
        const int sit = situacao[0][0].toInt();
        if (sit != SitCPagAguardandoCheque && sit != SitCPagAguardandoBordero)
            continue;
        TfinConexaoPadrao padrao(c);
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        if (!titulo->Load(chaveTitulo))
            continue;
        // The document writes the account movement itself, not each write-off.
        TBaixaCPagHandle::BaixaPendente(titulo.get(), baixa, false);
    }
}

void TFinCheque::GravaMovimento(int tipoDoc, const QDate& dataDocumento)
{
    TKxConnection* c = Conexao();
    if (tipoDoc == 0)
        throw EKxError(fincampos::U("-Tipo de Documento não informado para gravação\r\nda movimentação em Contas Correntes !"));
    const QString prefixo = tipoDoc == 125  ? QStringLiteral("BORDERO ")
                            : tipoDoc == 20 ? QStringLiteral("CHEQUE ")
                                            : QStringLiteral("DOC ");
    const QString descricao = prefixo + NumeroDocto;
    QDate dataMovimento = dataDocumento;
    if (tipoDoc == 20 && !Baixas.isEmpty()) {
        const auto pagamento = kxsql::Select(c,
                                             QStringLiteral("SELECT MAX(DB.DTPAGAMENTO) FROM FINCPAGDOCBAIXA DB "
                                                            "WHERE DB.PK_CPAGDOCBAIXA = :B"),
                                             {{"B", Baixas.first().toLongLong()}});
        if (!pagamento.isEmpty() && pagamento[0][0].toDate().isValid())
            dataMovimento = pagamento[0][0].toDate();
    }

    qint64 chaveMov = 0;
    TKxDecimal resto;
    {
        std::optional<TfinConexaoPadrao> padrao(std::in_place, c);
        auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
        padrao.reset();
        mov->Insert();
        TKxDataSet* m = mov->DataSet();
        const auto seta = [m](const char* campo, const QVariant& v) {
            m->FieldByName(QString::fromLatin1(campo))->SetValue(v);
        };
        seta("FK_CONTACORRENTE", ContaCorrente);
        seta("DESCRICAO", descricao);
        seta("FK_TIPODOC", tipoDoc);
        seta("FK_ORIGEMDOCID", PkCheque);
        seta("FK_ORIGEMDOC", int(OrigemCheque));
        seta("FK_SITUACAO", int(SitMovAberto));
        seta("NUMDOCTO", NumeroDocto);
        seta("NUMDOCTOORIGEM", NumeroDocto);
        if (CliFor > 0)
            seta("FK_CLIFOR", CliFor);
        m->FieldByName(QStringLiteral("VALORMOVTO"))->SetAsBCD(ValorCheque);
        seta("TIPOMOVTO", QStringLiteral("D"));
        seta("FK_INDICE", Indice);
        seta("FK_EMPRESAS", RunTimeSession()->GetERPInfo()->IdEmpresa);
        seta("DTOCORRENCIA", fincampos::AgoraServidor(c).date());
        seta("FK_USUARIOS", fincampos::UsuarioLogado());
        seta("DTMOVTO", dataMovimento);
        if (descricao.contains(QLatin1String("PAGFOR"))) {
            TfinConexaoPadrao conexaoPreferencia(c);
            if (TfinPreferencia::ConciliaRetorno(QStringLiteral("PAGFOR"))) {
                seta("DTCONCILIACAO", dataMovimento);
                seta("CONCILIADO", QStringLiteral("1"));
                seta("FK_SITUACAO", int(SitMovConciliado));
            }
        }
        if (!mov->Save())
            throw EKxError(QLatin1String("-") + mov->ErrorText() + QStringLiteral("\r\n(TFinCheque.InsertCheque)"));
        chaveMov = m->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt();
        resto = m->FieldByName(QStringLiteral("VALORMOVTO"))->AsBCD();
        mov->Commit();
    }

    // Each write-off's share of its title's apportionment, in cents; the last
    // row takes what is left, so the rows add up to the movement exactly. A
    // title of value 0 gives its rows nothing.
    QVector<QVector<kxsql::TRow>> porBaixa;
    for (const QString& texto : std::as_const(Baixas))
        porBaixa << kxsql::Select(c,
                                  QStringLiteral("SELECT CP.VALORPARCELA, R.FK_APROPFINAN, R.FK_CENTROCUSTO, "
                                                 "R.VALORRATEIO, DB.VALORDOCTOPAG, DB.PK_CPAGDOCBAIXA, CP.PK_CPAG "
                                                 "FROM FINCPAGDOCBAIXA DB "
                                                 "JOIN FINCPAGDOCBAIXALINK LK ON LK.FK_CPAGDOCBAIXA = DB.PK_CPAGDOCBAIXA "
                                                 "JOIN FINCPAG CP ON CP.PK_CPAG = LK.FK_CPAG "
                                                 "JOIN FINCPAGAPROPRATEIO R ON R.FK_CPAG = CP.PK_CPAG "
                                                 "WHERE DB.PK_CPAGDOCBAIXA = :B ORDER BY R.PK_CPAGAPROPRATEIO"),
                                  {{"B", texto.toLongLong()}});
    for (int i = 0; i < porBaixa.size(); ++i) {
        const QVector<kxsql::TRow>& linhas = porBaixa[i];
        for (int j = 0; j < linhas.size(); ++j) {
            const kxsql::TRow& r = linhas[j];
            if (kxsql::Key(r[1]) == 0)
                throw EKxError(fincampos::U("-Apropriação não encontrada para o título id[") + kxsql::Text(r[6]) +
                               QStringLiteral("], baixa [") + kxsql::Text(r[5]) + QStringLiteral("]"));
            const bool ultima = i + 1 == porBaixa.size() && j + 1 == linhas.size();
            const TKxDecimal parcela = fincampos::Decimal(r[0], TKxDecimal(0, 4));
            TKxDecimal valor(0, 2);
            if (ultima)
                valor = resto;
            else if (parcela.Sign() != 0)
                valor = RoundValue(fincampos::Decimal(r[3], TKxDecimal(0, 4)).Dividido(parcela, 10) *
                                   fincampos::Decimal(r[4], TKxDecimal(0, 4)));
            kxsql::Exec(c,
                        QStringLiteral("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, "
                                       "FK_MOVCTACORR, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
                                       "VALUES (:K, :M, :A, :C, :V)"),
                        {{"K", c->NextID(QStringLiteral("FINMOVCTACORRAPROPRATEIO"), false)},
                         {"M", chaveMov},
                         {"A", r[1]},
                         {"C", r[2]},
                         {"V", QVariant::fromValue(valor)}});
            resto = RoundValue(resto - valor);
        }
    }
}

bool TFinCheque::CarregaConsulta(const QString& sql, const QVariantMap& params)
{
    TfinConexaoPadrao padrao(Conexao());
    std::unique_ptr<TKxDataSet> query = TSqlComando{sql, params}.CriaQuery();
    query->Open();
    CarregaDoDataSet(query.get());
    return !query->IsEmpty();
}

bool TFinCheque::Localiza(const QString& numero, int tipoDoc)
{
    return CarregaConsulta(
        QStringLiteral("SELECT * FROM FINCHEQUE WHERE FK_TIPODOC = :T AND NUMCHEQUE = :N"),
        {{"T", tipoDoc}, {"N", numero.trimmed()}});
}

bool TFinCheque::LocalizaBordero(const QString& numero)
{
    return Localiza(numero, 125);
}

bool TFinCheque::LocalizaPorBaixa(qint64 baixa)
{
    return CarregaConsulta(QStringLiteral("SELECT * FROM FINCHEQUE WHERE PK_CHEQUE = ("
                                          "SELECT MAX(L.FK_CPAGCHEQUE) FROM FINCPAGCHEQUELINK L "
                                          "JOIN FINCHEQUE C ON C.PK_CHEQUE = L.FK_CPAGCHEQUE "
                                          "WHERE COALESCE(C.SITUACAOCHEQUE, 1) <> 3 AND L.FK_CPAGDOCBAIXA = :B)"),
                           {{"B", baixa}});
}

bool TFinCheque::LocalizaPorPk(qint64 cheque)
{
    return CarregaConsulta(QStringLiteral("SELECT * FROM FINCHEQUE WHERE PK_CHEQUE = ("
                                          "SELECT MAX(L.FK_CPAGCHEQUE) FROM FINCPAGCHEQUELINK L "
                                          "JOIN FINCHEQUE C ON C.PK_CHEQUE = L.FK_CPAGCHEQUE "
                                          "WHERE COALESCE(C.SITUACAOCHEQUE, 1) <> 3 AND C.PK_CHEQUE = :K)"),
                           {{"K", cheque}});
}

void TFinCheque::CarregaDoDataSet(TKxDataSet* ds)
{
    Limpa();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    PkCheque = fincampos::Inteiro(ds, "PK_CHEQUE");
    ValorCheque = fincampos::Valor(ds, "VALORCHEQUE", TKxDecimal(0, 4));
    ContaCorrente = fincampos::Inteiro(ds, "FK_CONTACORRENTE");
    Favorecido = fcq::Campo(ds, "FAVORECIDO");
    NumCheque = fcq::Campo(ds, "NUMCHEQUE");
    TipoDoc = int(fincampos::Inteiro(ds, "FK_TIPODOC"));
    Indice = fcq::Campo(ds, "FK_INDICE");
    DtEmissao = fincampos::Data(ds, "DTEMISSAO");
    CliFor = fincampos::Inteiro(ds, "FK_CLIFOR");
    DtPreDatado = fincampos::Data(ds, "DTPREDATADO");
    SituacaoCheque = int(fincampos::Inteiro(ds, "SITUACAOCHEQUE"));
}

qint64 TFinCheque::ProximoCheque(qint64 conta)
{
    const auto linhas =
        kxsql::Select(Conexao(), QStringLiteral("SELECT ULTIMOCHEQUE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :C"),
                      {{"C", conta}});
    if (linhas.isEmpty())
        return 1;
    return fcq::NumeroInteiro(kxsql::Text(linhas[0][0])).value_or(0) + 1;
}

void TFinCheque::GravaUltimoCheque(qint64 conta, qint64 numero)
{
    kxsql::Exec(Conexao(),
                QStringLiteral("UPDATE ALLCONTACORRENTE SET ULTIMOCHEQUE = :N WHERE PK_CONTACORRENTE = :C"),
                {{"N", QString::number(numero)}, {"C", conta}});
}
