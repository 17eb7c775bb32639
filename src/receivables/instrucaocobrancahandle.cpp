#include "instrucaocobrancahandle.h"

#include "crecdao.h"
#include "fincampos.h"
#include "fincrec.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "sqlcomando.h"

#include <optional>

namespace instrucaocobranca {

using fincampos::Decimal;
using fincampos::U;

int Inteiro(const QVariant& valor)
{
    return valor.isNull() ? 0 : int(Decimal(valor).Dividido(TKxDecimal::FromInt(1), 0).Units());
}

// A postal code as a number, its "-" taken out; empty when it is not one.
std::optional<qint64> Numero(const QString& cep)
{
    QString texto = cep;
    texto.remove(QLatin1Char('-'));
    texto = texto.trimmed();
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok || texto.isEmpty())
        return std::nullopt;
    return n;
}

} // namespace instrucaocobranca

TInstrucaoCobrancaHandle::TInstrucaoCobrancaHandle() : m_titulos(std::make_unique<TKxDataSet>()),
                                                         m_cobertura(std::make_unique<TKxDataSet>())
{
}

TInstrucaoCobrancaHandle::~TInstrucaoCobrancaHandle() = default;

void TInstrucaoCobrancaHandle::CarregaTitulos(bool porInstrucao, int situacao, int origem, int destino, int empresa,
                                              const QDate& dataIni, const QDate& dataFim)
{
    Q_UNUSED(destino);
    m_titulos->Close();
    const TSqlComando sql = porInstrucao
                                ? TCRecDAO::SqlTitulosInstrucaoCobranca(situacao, empresa, origem, dataIni, dataFim)
                                : TCRecDAO::SqlTitulosInstrucao(true, situacao, origem, empresa, dataIni, dataFim);
    sql.AplicaEm(m_titulos.get());
    m_titulos->Open();
    m_titulos->SetIndexFieldNames(QStringLiteral("NUMDOCTO"));
    m_titulos->First();
}

void TInstrucaoCobrancaHandle::CarregaCobertura(int destino)
{
    m_cobertura->Close();
    const TSqlComando sql{QStringLiteral("SELECT * FROM FININSTRUCAOCOBERTURA WHERE FK_INSTRUCAOCOBRANCA = :INSTRUCAO"),
                          {{QStringLiteral("INSTRUCAO"), destino}}};
    sql.AplicaEm(m_cobertura.get());
    m_cobertura->Open();
}

bool TInstrucaoCobrancaHandle::CepCoberto() const
{
    if (!m_titulos->Active() || m_titulos->IsEmpty())
        return true;
    return CepCoberto(m_titulos->FieldByName(QStringLiteral("CEP"))->AsString());
}

bool TInstrucaoCobrancaHandle::CepCoberto(const QString& cep) const
{
    using namespace instrucaocobranca;
    if (!m_cobertura->Active() || m_cobertura->IsEmpty())
        return true;
    const std::optional<qint64> numero = Numero(cep);
    if (!numero)
        throw EKxError(U("-CEP inválido: \"%1\".").arg(cep.trimmed()));
    const TKxBookmark volta = m_cobertura->GetBookmark();
    bool coberto = false;
    for (m_cobertura->First(); !m_cobertura->Eof() && !coberto; m_cobertura->Next()) {
        const auto inicial = Numero(m_cobertura->FieldByName(QStringLiteral("CEPINICIAL"))->AsString());
        const auto final = Numero(m_cobertura->FieldByName(QStringLiteral("CEPFINAL"))->AsString());
        if (!inicial || !final)
            throw EKxError(U("-Faixa de CEP inválida na cobertura da instrução de cobrança: \"%1\" a \"%2\".")
                               .arg(m_cobertura->FieldByName(QStringLiteral("CEPINICIAL"))->AsString().trimmed(),
                                    m_cobertura->FieldByName(QStringLiteral("CEPFINAL"))->AsString().trimmed()));
        coberto = *inicial <= *numero && *numero <= *final;
    }
    m_cobertura->GotoBookmark(volta);
    return coberto;
}

QString TInstrucaoCobrancaHandle::CepTitulo(qint64 titulo, qint64 cliente) const
{
    if (m_titulos->Active() && m_titulos->Locate(QStringLiteral("PK_CREC"), titulo))
        return m_titulos->FieldByName(QStringLiteral("CEP"))->AsString();
    const auto linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT CEP FROM ALLENDCLIFOR WHERE FK_CLIFOR = :CLIENTE AND ENDDEFAULT = '1' "
                                     "AND COMERCIAL = '1'"),
                      {{QStringLiteral("CLIENTE"), cliente}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

bool TInstrucaoCobrancaHandle::MudaInstrucao(qint64 titulo, qint64 cliente, int destino)
{
    using namespace instrucaocobranca;
    TKxConnection* c = GetDefaultConnection();
    TKxDataSet ds;
    const TSqlComando leitura{QStringLiteral("SELECT * FROM FINCREC WHERE PK_CREC = :TITULO"),
                              {{QStringLiteral("TITULO"), titulo}}};
    leitura.AplicaEm(&ds);
    ds.Open();
    if (ds.IsEmpty())
        throw EKxError(U("-Título de ID %1 não encontrado!").arg(titulo));
    ds.Edit();

    bool redirecionado = false;
    std::optional<kxsql::TRow> termos;
    const auto le = [&](int instrucao) -> std::optional<kxsql::TRow> {
        const TSqlComando sql = TCRecDAO::SqlInstrucaoCobranca(instrucao);
        const auto linhas = kxsql::Select(c, sql.Sql, sql.Params);
        if (linhas.isEmpty())
            return std::nullopt;
        return linhas[0];
    };
    if (destino > 0) {
        termos = le(destino);
        if (termos && !CepCoberto(CepTitulo(titulo, cliente))) {
            // Outside the destination's area: its correspondent collects the title.
            const int correspondente = Inteiro((*termos)[12]);
            termos = correspondente > 0 ? le(correspondente) : std::nullopt;
            redirecionado = termos.has_value();
        }
    }
    if (termos) {
        const kxsql::TRow& t = *termos;
        const TKxDecimal parcela = Decimal(ds.FieldByName(QStringLiteral("VALORPARCELA"))->Value());
        const QDate vencimento = ds.FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
        const auto data = [&](const char* campo, int dias) {
            TKxField* f = ds.FieldByName(QString::fromLatin1(campo));
            if (dias < 1 || !vencimento.isValid())
                f->Clear();
            else
                f->SetAsDate(vencimento.addDays(dias));
        };
        const auto valor = [&](const char* campo, const QVariant& v) {
            TKxField* f = ds.FieldByName(QString::fromLatin1(campo));
            if (v.isNull())
                f->Clear();
            else
                f->SetAsBCD(Decimal(v));
        };
        // Columns 0 and 1 (discounts) are read but not copied.
        valor("PERCJUROSAPARTIR", t[2]);
        if (t[3].isNull())
            ds.FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->Clear();
        else
            ds.FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->SetAsString(kxsql::Text(t[3]).trimmed());
        data("DTJUROSAPARTIR", Inteiro(t[4]));
        // The percentages count as whole numbers, as the instruction screen takes them.
        const TKxDecimal multa = TKxDecimal::FromInt(Inteiro(t[7]));
        const TKxDecimal mora = TKxDecimal::FromInt(Inteiro(t[5]));
        ds.FieldByName(QStringLiteral("VALORMULTAAPARTIR"))
            ->SetAsBCD((parcela * multa).Dividido(TKxDecimal::FromInt(100), 2));
        data("DTMULTAAPARTIR", Inteiro(t[8]));
        ds.FieldByName(QStringLiteral("DIASPROTESTO"))->SetAsInteger(Inteiro(t[10]));
        if (t[11].isNull())
            ds.FieldByName(QStringLiteral("FK_TIPOCOBRANCA"))->Clear();
        else
            ds.FieldByName(QStringLiteral("FK_TIPOCOBRANCA"))->SetAsString(kxsql::Text(t[11]).trimmed());
        ds.FieldByName(QStringLiteral("VALORMORAAPARTIR"))
            ->SetAsBCD((parcela * mora).Dividido(TKxDecimal::FromInt(3000), 2));
        data("DTMORAAPARTIR", Inteiro(t[6]));
        if (!t[9].isNull() && Inteiro(t[9]) != 0)
            ds.FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(Inteiro(t[9]));
    }
    ds.Post();
    ds.ApplyChanges();
    return redirecionado;
}

QStringList TInstrucaoCobrancaHandle::MudaInstrucaoTitulos(const QList<qint64>& titulos, int destino)
{
    using namespace instrucaocobranca;
    TKxConnection* c = GetDefaultConnection();
    CarregaCobertura(destino);
    // Every postal code first: a bad one stops the change before anything is written.
    struct TItem {
        qint64 titulo;
        qint64 cliente;
        QString numero;
    };
    QList<TItem> itens;
    for (qint64 titulo : titulos) {
        const auto linhas = kxsql::Select(c, QStringLiteral("SELECT FK_CLIFOR, NUMDOCTO FROM FINCREC WHERE PK_CREC = :K"),
                                          {{QStringLiteral("K"), titulo}});
        if (linhas.isEmpty())
            throw EKxError(U("-Título de ID %1 não encontrado!").arg(titulo));
        TItem item{titulo, kxsql::Key(linhas[0][0]), kxsql::Text(linhas[0][1]).trimmed()};
        const QString cep = CepTitulo(titulo, item.cliente);
        try {
            CepCoberto(cep);
        } catch (const EKxError&) {
            throw EKxError(U("-O título %1 tem o CEP do cliente inválido (\"%2\"). Nenhum título foi alterado.")
                               .arg(item.numero, cep.trimmed()));
        }
        itens << item;
    }
    QStringList redirecionados;
    TKxTransacao tx(c);
    for (const TItem& item : itens)
        if (MudaInstrucao(item.titulo, item.cliente, destino))
            redirecionados << item.numero;
    tx.Commit();
    return redirecionados;
}

void TInstrucaoCobrancaHandle::MudaSituacaoTitulos(const QList<qint64>& titulos, int situacao,
                                                   const QString& descricao)
{
    using namespace instrucaocobranca;
    TKxConnection* c = GetDefaultConnection();
    try {
        TKxTransacao tx(c);
        for (qint64 chave : titulos) {
            auto titulo = TEntidadeCustom::Create<TfinCRec>();
            titulo->SetInterativo(false);
            if (!titulo->Load(chave) || titulo->DataSet()->IsEmpty())
                continue;
            titulo->AlteraSituacao(situacao, U("ALTERAÇÃO MANUAL: ") + descricao);
            TKxDataSet* ds = titulo->DataSet();
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Post();
            fincrec::AplicaAgora(ds);
        }
        tx.Commit();
    } catch (const EKxError& e) {
        throw EKxError(U("-Erro no processo de mudança de Status dos Título(s)!\r\n>> ") + e.Message());
    }
}
