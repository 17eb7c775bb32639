/*
 * Imports financial titles from text lines whose fields are split on ";". Receivable lines are
 * either short (nine fields or fewer) or full (type 10 or 11). Payable lines are either a title
 * (type 20) or an apportionment of an existing title (type 21). Each line's fields are checked and
 * parsed, and the company, client or supplier, appropriation and cost centre are looked up. The
 * title is then generated and saved, with at most one apportionment row, inside its own
 * transaction. The two public entry points never raise: they put either a timestamped success text
 * or a "Falha na Integração" message into the result.
 */
#include "integfinanceirohandle.h"

#include "contaspagarhandle.h"
#include "contasreceberhandle.h"
#include "empresa.h"
#include "fincpag.h"
#include "fincpagrateio.h"
#include "fincrec.h"
#include "fincrecrateio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QDateTime>
#include <QRegularExpression>

namespace integfinanceiro {

// Titles brought from outside systems: document type and origin kind.
constexpr int kTipoDoc = 100;
// Passed to GeraTitulo along with kTipoDoc as the document's type and origin kind.
constexpr int kOrigemDoc = 1000;

// The literal a file uses for an absent field, compared trimmed and case-insensitively.
const QString kNulo = QStringLiteral("NULL");

// Refuses a line that is too short. The message counts fields from 1, so a missing index 3 reads
// "Campo 4".
QString Campo(const QStringList& campos, int indice)
{
    if (indice >= campos.size())
        throw EKxError(QStringLiteral("-Campo %1 não informado na linha.").arg(indice + 1));
    return campos.at(indice);
}

bool Nulo(const QString& texto)
{
    return texto.trimmed().compare(kNulo, Qt::CaseInsensitive) == 0;
}

QString TextoOuVazio(const QString& texto)
{
    return Nulo(texto) ? QString() : texto;
}

// The trimmed text must be a whole number greater than 0. Zero, negatives and non-numeric text are
// refused with the `oque` label.
qint64 Inteiro(const QString& texto, const QString& oque)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    if (!ok || valor <= 0)
        throw EKxError(QStringLiteral("-%1 \"%2\" inválido.").arg(oque, texto));
    return valor;
}

// Answers the first column of the first row, or 0 when no row comes back. Callers treat 0 or less
// as not found.
qint64 Chave(const QString& sql, const QVariantMap& params)
{
    const auto linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
}

// The company a line names (Dona) and the companies its receivables and payables are booked to.
struct TEmpresaLinha {
    int Dona = 0;
    int Receber = 0;
    int Pagar = 0;
};

TEmpresaLinha CarregaEmpresa(const QString& texto)
{
    const qint64 chave = Inteiro(texto, QStringLiteral("Código de empresa"));
    TEmpresa empresa;
    // The loaded key must equal the requested one, so a load that answers but lands on another row
    // is also refused.
    if (!empresa.LoadByPk(chave) || empresa.GetFieldAsLargeInt(TEmpresa::PK_Empresas) != chave)
        throw EKxError(QStringLiteral("-Empresa \"%1\" não encontrada.").arg(texto));
    TEmpresaLinha e;
    e.Dona = int(chave);
    const int crec = empresa.GetFieldAsInteger(TEmpresa::fk_empDestCRec);
    const int cpag = empresa.GetFieldAsInteger(TEmpresa::fk_empDestCpag);
    // A destination of 0 or less means the owning company itself receives or pays.
    e.Receber = crec > 0 ? crec : e.Dona;
    e.Pagar = cpag > 0 ? cpag : e.Dona;
    return e;
}

struct TPreferencia {
    int Conta = 0;
    QString Indice;
};

// Reads the company's financial preferences, picking the receivable or the payable bank account
// column. With no preference row, Conta stays 0 and Indice stays empty.
TPreferencia Preferencia(int empresa, bool receber)
{
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        receber ? QStringLiteral("SELECT FK_CONTACORRENTE_CREC, FK_INDICE FROM FINPREFERENCIA F WHERE F.FK_EMPRESAS = :E")
                : QStringLiteral("SELECT FK_CONTACORRENTE_CPAG, FK_INDICE FROM FINPREFERENCIA F WHERE F.FK_EMPRESAS = :E"),
        {{QStringLiteral("E"), empresa}});
    TPreferencia p;
    if (!linhas.isEmpty()) {
        p.Conta = int(kxsql::Key(linhas.first().value(0)));
        p.Indice = kxsql::Text(linhas.first().value(1)).trimmed();
    }
    return p;
}

QString Sucesso()
{
    return QStringLiteral("Integração realizada com sucesso em: ") +
           QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Rethrows the stored exception to learn its type. An EKxError gives its message, a std::exception
// gives what(), and anything else gives "erro desconhecido".
QString Mensagem(const std::exception_ptr& erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EKxError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("erro desconhecido");
}

// The title's one apportionment row, saved with it, and the title saved and
// committed in the caller's transaction.
template <class TTitulo>
void GravaTitulo(TTitulo& titulo, qint64 apropriacao, qint64 centroCusto, const QString& contas)
{
    // A pending insert or edit is posted first, so VALORPARCELA is read from the posted title.
    TKxDataSet* ds = titulo.DataSet();
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        ds->Post();
    // With no appropriation, no apportionment row is made. Otherwise the single row carries the
    // whole installment value, and a cost centre only when one is above 0.
    if (apropriacao > 0) {
        auto* rateio = titulo.Rateio();
        rateio->Insert();
        TKxDataSet* r = rateio->GetValidQry();
        r->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(apropriacao);
        if (centroCusto > 0)
            r->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(centroCusto);
        r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD());
        if (!rateio->Save())
            throw EKxError(QStringLiteral("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
    }
    // The dataset is put back into edit mode before the title's Save. A failed Save raises with
    // the handle's error text, so Commit is reached only after both saves succeed.
    ds->Edit();
    if (!titulo.Save())
        throw EKxError(QStringLiteral("-Erro na geração de lançamentos em ") + contas + QStringLiteral(": ") +
                       titulo.ErrorText());
    titulo.Commit();
}

} // namespace integfinanceiro

namespace ifin = integfinanceiro;

// `pesquisa` selects how a line's client or supplier field is matched: by reference, by CNPJ, or
// by code.
TIntegFinanceiroHandle::TIntegFinanceiroHandle(int pesquisa) : m_pesquisa(pesquisa) {}

// Splits on ';', CR or LF. Leading spaces and tabs are skipped, but trailing ones are kept. A
// field may open with " or ', and a doubled quote inside stands for one quote. Text after the
// closing quote, up to the separator, is appended to the field. Empty fields are dropped, so later
// fields move down. For example, `10;"a;b";;'it''s'` gives three fields: "10", "a;b" and "it's".
QStringList TIntegFinanceiroHandle::SeparaCampos(const QString& linha)
{
    QStringList campos;
    const auto separador = [](QChar c) { return c == u';' || c == u'\r' || c == u'\n'; };
    int i = 0;
    const int n = linha.size();
    while (i < n) {
        while (i < n && (linha.at(i) == u' ' || linha.at(i) == u'\t'))
            ++i;
        QString campo;
        if (i < n && (linha.at(i) == u'"' || linha.at(i) == u'\'')) {
            const QChar aspa = linha.at(i++);
            while (i < n) {
                if (linha.at(i) == aspa) {
                    if (i + 1 < n && linha.at(i + 1) == aspa) {
                        campo += aspa;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += linha.at(i++);
            }
        }
        while (i < n && !separador(linha.at(i)))
            campo += linha.at(i++);
        if (!campo.isEmpty())
            campos << campo;
        ++i;  // the separator
    }
    return campos;
}

TKxDecimal TIntegFinanceiroHandle::Valor(const QString& texto)
{
    // Only a comma is accepted as the decimal mark: "1234,5", "-,5" and "12," pass, while
    // "1.234,56" and "12.5" are refused. The comma is then turned into a point for TryParse.
    static const QRegularExpression forma(QStringLiteral("^[-+]?(\\d+(,\\d*)?|,\\d+)$"));
    const QString t = texto.trimmed();
    TKxDecimal valor;
    if (!forma.match(t).hasMatch() || !TKxDecimal::TryParse(QString(t).replace(u',', u'.'), &valor))
        throw EKxError(QStringLiteral("-\"%1\" não é um valor válido.").arg(texto));
    return valor;
}

QDate TIntegFinanceiroHandle::Data(const QString& texto)
{
    // Day/month/year with one- or two-digit day and month, and a two- or four-digit year.
    // Two-digit years below 50 go to the 2000s and the rest to the 1900s: 24 becomes 2024 and 75
    // becomes 1975. An impossible day, such as 31 in month 2, gives an invalid QDate and is
    // refused.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = forma.match(texto.trimmed());
    QDate data;
    if (m.hasMatch()) {
        int ano = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            ano += ano < 50 ? 2000 : 1900;
        data = QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (!data.isValid())
        throw EKxError(QStringLiteral("-\"%1\" não é uma data válida.").arg(texto));
    return data;
}

// Receivables accept a client or a revenue-type party, and payables a supplier or an expense-type
// party. The first match is used, and 0 means none.
qint64 TIntegFinanceiroHandle::CliForPorReferencia(const QString& referencia, bool receber) const
{
    return ifin::Chave(
        QStringLiteral("SELECT PK_CLIFOR FROM ALLCLIFOR WHERE REFERENCIA = :R") +
            (receber ? QStringLiteral(" AND ((CLIENTE = '1') OR (RECEITADESPESA = 'C'))")
                     : QStringLiteral(" AND ((FORNECEDOR = '1') OR (RECEITADESPESA = 'D'))")),
        {{QStringLiteral("R"), referencia}});
}

qint64 TIntegFinanceiroHandle::CliForPorCnpj(const QString& cnpj) const
{
    return ifin::Chave(QStringLiteral("SELECT PK_CLIFOR FROM ALLCLIFOR WHERE CPF = :C"), {{QStringLiteral("C"), cnpj}});
}

qint64 TIntegFinanceiroHandle::CliForPorCodigo(const QString& codigo) const
{
    // The code comes from the file: an integer, bound, never pasted.
    const qint64 chave = ifin::Inteiro(codigo, QStringLiteral("Código de cliente/fornecedor"));
    return ifin::Chave(QStringLiteral("SELECT PK_CLIFOR FROM ALLCLIFOR WHERE PK_CLIFOR = :C"), {{QStringLiteral("C"), chave}});
}

qint64 TIntegFinanceiroHandle::ApropriacaoPorApelido(const QString& apelido) const
{
    return ifin::Chave(QStringLiteral("SELECT PK_APROPFINAN FROM FINAPROPFINAN WHERE APELIDO = :A"),
                       {{QStringLiteral("A"), apelido}});
}

qint64 TIntegFinanceiroHandle::CentroCustoPorApelido(const QString& apelido) const
{
    return ifin::Chave(QStringLiteral("SELECT PK_CENTROCUSTO FROM CONCENTROCUSTO WHERE APELIDO = :A"),
                       {{QStringLiteral("A"), apelido}});
}

qint64 TIntegFinanceiroHandle::CentroCustoPorCodigo(const QString& codigo) const
{
    return ifin::Chave(QStringLiteral("SELECT PK_CENTROCUSTO FROM CONCENTROCUSTO WHERE CODIGO = :C"),
                       {{QStringLiteral("C"), codigo}});
}

// Used when a line carries no document number. It answers "1" when the client has no receivable,
// or else the NUMDOCTO of the first row the query returns.
QString TIntegFinanceiroHandle::NumDoctoPadrao(qint64 cliFor) const
{
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT R.NUMDOCTO FROM FINCREC R WHERE R.FK_CLIFOR = :C"),
                                      {{QStringLiteral("C"), cliFor}});
    return linhas.isEmpty() ? QStringLiteral("1") : kxsql::Text(linhas.first().value(0)).trimmed();
}

namespace integfinanceiro {

// The appropriation a line names; a nickname not registered refuses the line.
qint64 Apropriacao(const TIntegFinanceiroHandle& h, const QString& apelido)
{
    // The nickname is looked up as written, and 0 or less refuses the line.
    const qint64 chave = h.ApropriacaoPorApelido(apelido);
    if (chave <= 0)
        throw EKxError(QStringLiteral("-Apropriação \"%1\" não encontrada.").arg(apelido));
    return chave;
}

// The cost centre a line names by code; "NULL" is none, an unknown code refuses the line.
qint64 CentroCusto(const TIntegFinanceiroHandle& h, const QString& codigo)
{
    if (Nulo(codigo))
        return 0;
    const qint64 chave = h.CentroCustoPorCodigo(codigo);
    if (chave <= 0)
        throw EKxError(QStringLiteral("-Centro de custo \"%1\" não encontrado.").arg(codigo));
    return chave;
}

} // namespace integfinanceiro

// Lines with nine fields or fewer, counted after empty fields are dropped, take the short layout.
// Longer ones take the full layout with its type check. Any exception becomes the failure text.
void TIntegFinanceiroHandle::ImportaReceber(const QString& linha, QString& resultado)
{
    try {
        const QStringList campos = SeparaCampos(linha);
        resultado = campos.size() <= 9 ? ImportaReceberCurto(campos) : ImportaTituloReceber(campos);
    } catch (...) {
        resultado = QStringLiteral("Falha na Integração: ") + ifin::Mensagem(std::current_exception());
    }
}

void TIntegFinanceiroHandle::ImportaPagar(const QString& linha, QString& resultado)
{
    try {
        const QStringList campos = SeparaCampos(linha);
        const QString tipo = campos.value(0).trimmed();
        // The first field selects the kind: "20" is a title and "21" is an apportionment of an
        // existing title. Any other type is answered with a failure text, not an exception.
        if (tipo == QLatin1String("20"))
            resultado = ImportaTituloPagar(campos);
        else if (tipo == QLatin1String("21"))
            resultado = ImportaRateioPagar(campos);
        else
            resultado = QStringLiteral("Falha na Integração: Linha não definida como Titulo a Pagar / Rateio - 20 / 21");
    } catch (...) {
        resultado = QStringLiteral("Falha na Integração: ") + ifin::Mensagem(std::current_exception());
    }
}

QString TIntegFinanceiroHandle::ImportaTituloReceber(const QStringList& campos)
{
    const QString tipo = campos.value(0).trimmed();
    if (tipo != QLatin1String("10") && tipo != QLatin1String("11"))
        return QStringLiteral("Falha na Integração: Linha não definida como Titulo a Receber - 10 / 11");
    // Full layout: type, due date, value, company, party, issue date, description, appropriation
    // nickname, an index-8 field not read here, an optional number and an optional cost centre.
    const ifin::TEmpresaLinha empresa = ifin::CarregaEmpresa(ifin::Campo(campos, 3));
    const QString parte = ifin::Campo(campos, 4);
    qint64 cliente = 0;
    QString por;
    // Any search mode other than reference or CNPJ matches the party by its numeric code.
    switch (m_pesquisa) {
    case PorReferencia:
        cliente = CliForPorReferencia(parte, true);
        por = QStringLiteral("por referência");
        break;
    case PorCnpj:
        cliente = CliForPorCnpj(parte);
        por = QStringLiteral("por CNPJ");
        break;
    default:
        cliente = CliForPorCodigo(parte);
        por = QStringLiteral("por Código");
        break;
    }
    if (cliente <= 0)
        return QStringLiteral("Cliente não encontrado ") + por + QStringLiteral(" na base do Kova");

    // Only the first point turns into the decimal comma: "1.234.56" stays refused.
    QString textoValor = ifin::Campo(campos, 2);
    // For example, "1234.56" becomes "1234,56" and passes Valor.
    const int ponto = textoValor.indexOf(u'.');
    if (ponto >= 0)
        textoValor[ponto] = u',';
    const TKxDecimal valor = Valor(textoValor);
    const QDate vencimento = Data(ifin::Campo(campos, 1));
    const QDate emissao = Data(ifin::Campo(campos, 5));
    const QString descricao = ifin::TextoOuVazio(ifin::Campo(campos, 6));
    const QString apelido = ifin::Campo(campos, 7);
    // With no document number on the line, the client's existing receivable number, or "1", is
    // used.
    const QString numero = campos.size() > 9 ? campos.at(9) : NumDoctoPadrao(cliente);
    qint64 apropriacao = 0;
    qint64 centro = 0;
    // A "NULL" nickname means no apportionment. The cost centre is looked up only when an
    // appropriation is named and the line has an eleventh field.
    if (!ifin::Nulo(apelido)) {
        apropriacao = ifin::Apropriacao(*this, apelido);
        centro = campos.size() > 10 ? ifin::CentroCusto(*this, campos.at(10)) : 0;
    }
    const ifin::TPreferencia pref = ifin::Preferencia(empresa.Dona, true);

    // The transaction opens only after every field is parsed and looked up, so a refused line
    // writes nothing.
    TKxTransacao transacao;
    auto titulo = TContasReceberHandle::GeraTitulo(numero, empresa.Dona, vencimento, valor, empresa.Receber,
                                                   int(cliente), pref.Indice, emissao, descricao, ifin::kTipoDoc,
                                                   ifin::kOrigemDoc, 0, QDate(), QDate(), pref.Conta, TKxDecimal(),
                                                   QString());
    // The description is set again on the dataset after generation.
    titulo->DataSet()->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
    ifin::GravaTitulo(*titulo, apropriacao, centro, QStringLiteral("Contas a Receber"));
    transacao.Commit();
    return ifin::Sucesso();
}

QString TIntegFinanceiroHandle::ImportaReceberCurto(const QStringList& campos)
{
    // Short layout: due date, value, company, party, issue date, description, nickname, settlement
    // date or "NULL", and an optional number. Its value takes no point-to-comma conversion, so
    // "10.50" is refused and "10,50" passes.
    const ifin::TEmpresaLinha empresa = ifin::CarregaEmpresa(ifin::Campo(campos, 2));
    const QString parte = ifin::Campo(campos, 3);
    // Only reference mode searches by reference. Code mode also searches by CNPJ here.
    const bool porCnpj = m_pesquisa != PorReferencia;
    const qint64 cliente = porCnpj ? CliForPorCnpj(parte) : CliForPorReferencia(parte, true);
    if (cliente <= 0)
        return QStringLiteral("Cliente não encontrado ") +
               (porCnpj ? QStringLiteral("por CNPJ") : QStringLiteral("por referência")) +
               QStringLiteral(" na base do Kova");
    const QDate vencimento = Data(ifin::Campo(campos, 0));
    const TKxDecimal valor = Valor(ifin::Campo(campos, 1));
    const QDate emissao = Data(ifin::Campo(campos, 4));
    const QString descricao = ifin::TextoOuVazio(ifin::Campo(campos, 5));
    const QString apelido = ifin::Campo(campos, 6);
    const QString liquidacao = ifin::Campo(campos, 7);
    // A "NULL" settlement leaves an invalid date, which is passed to GeraTitulo and skips the
    // gross-receipt copy below.
    const QDate dataLiquidacao = ifin::Nulo(liquidacao) ? QDate() : Data(liquidacao);
    const QString numero = campos.size() > 8 ? campos.at(8) : NumDoctoPadrao(cliente);
    // The short line holds no cost centre: its apportionment goes without one.
    const qint64 apropriacao = ifin::Nulo(apelido) ? 0 : ifin::Apropriacao(*this, apelido);
    const ifin::TPreferencia pref = ifin::Preferencia(empresa.Dona, true);

    TKxTransacao transacao;
    auto titulo = TContasReceberHandle::GeraTitulo(numero, empresa.Dona, vencimento, valor, empresa.Receber,
                                                   int(cliente), pref.Indice, emissao, descricao, ifin::kTipoDoc,
                                                   ifin::kOrigemDoc, 0, QDate(), dataLiquidacao, pref.Conta,
                                                   TKxDecimal(), QString());
    TKxDataSet* ds = titulo->DataSet();
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
    // A title settled outside was received in full: its gross receipt is its value.
    if (dataLiquidacao.isValid())
        ds->FieldByName(QStringLiteral("VALORBRUTORECEBIDO"))
            ->SetAsBCD(ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD());
    // This must come after the VALORBRUTORECEBIDO copy, since GravaTitulo posts and saves the
    // dataset.
    ifin::GravaTitulo(*titulo, apropriacao, 0, QStringLiteral("Contas a Receber"));
    transacao.Commit();
    return ifin::Sucesso();
}

QString TIntegFinanceiroHandle::ImportaTituloPagar(const QStringList& campos)
{
    // Payable layout: type 20, due date, value, company, party, issue date, description, nickname,
    // an index-8 field not read here, number, cost centre and reference. Unlike receivables, the
    // number and the reference are required.
    const ifin::TEmpresaLinha empresa = ifin::CarregaEmpresa(ifin::Campo(campos, 3));
    const QString parte = ifin::Campo(campos, 4);
    qint64 fornecedor = 0;
    QString por;
    switch (m_pesquisa) {
    case PorReferencia:
        fornecedor = CliForPorReferencia(parte, false);
        por = QStringLiteral("por referência");
        break;
    case PorCnpj:
        fornecedor = CliForPorCnpj(parte);
        por = QStringLiteral("por CNPJ");
        break;
    default:
        fornecedor = CliForPorCodigo(parte);
        break;
    }
    if (fornecedor <= 0)
        return QStringLiteral("Fornecedor não encontrado ") + por + QStringLiteral(" na base do Kova");

    const QDate vencimento = Data(ifin::Campo(campos, 1));
    const TKxDecimal valor = Valor(ifin::Campo(campos, 2));
    const QDate emissao = Data(ifin::Campo(campos, 5));
    const QString descricao = ifin::TextoOuVazio(ifin::Campo(campos, 6));
    const QString apelido = ifin::Campo(campos, 7);
    const QString numero = ifin::Campo(campos, 9);
    const QString referencia = ifin::Campo(campos, 11).trimmed();
    qint64 apropriacao = 0;
    qint64 centro = 0;
    // When an appropriation is named, field 10 must be present. "NULL" there means no cost centre.
    if (!ifin::Nulo(apelido)) {
        apropriacao = ifin::Apropriacao(*this, apelido);
        centro = ifin::CentroCusto(*this, ifin::Campo(campos, 10));
    }
    const ifin::TPreferencia pref = ifin::Preferencia(empresa.Dona, false);

    TKxTransacao transacao;
    // The issue date is passed for both date parameters of the payable's GeraTitulo, and the
    // payable company is the destination.
    auto titulo = TContasPagarHandle::GeraTitulo(numero, empresa.Dona, vencimento, valor, empresa.Pagar,
                                                 int(fornecedor), pref.Indice, emissao, emissao, descricao,
                                                 ifin::kTipoDoc, ifin::kOrigemDoc, 0, QDate(), pref.Conta, TKxDecimal());
    TKxDataSet* ds = titulo->DataSet();
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
    // The reference is read as month in characters 1–2 and year in characters 4–7, with the third
    // character skipped as a separator.
    ds->FieldByName(QStringLiteral("MESREF"))->SetAsString(referencia.mid(0, 2));
    ds->FieldByName(QStringLiteral("ANOREF"))->SetAsString(referencia.mid(3, 4));
    ifin::GravaTitulo(*titulo, apropriacao, centro, QStringLiteral("Contas a Pagar"));
    transacao.Commit();
    return ifin::Sucesso();
}

QString TIntegFinanceiroHandle::ImportaRateioPagar(const QStringList& campos)
{
    // Apportionment layout: type 21, company, title number, nickname, cost centre ("NULL" for
    // none), value, and an optional note. The company is checked only as a positive integer, not
    // loaded.
    const qint64 empresa = ifin::Inteiro(ifin::Campo(campos, 1), QStringLiteral("Código de empresa"));
    const QString numero = ifin::Campo(campos, 2);
    const qint64 apropriacao = ifin::Apropriacao(*this, ifin::Campo(campos, 3));
    const qint64 centro = ifin::CentroCusto(*this, ifin::Campo(campos, 4));
    const TKxDecimal valor = Valor(ifin::Campo(campos, 5));
    const QString obs = campos.value(6);
    // The stored number is uppercased before the comparison and the line's number is bound as
    // given, so only an upper-case number can match.
    const qint64 chave = ifin::Chave(
        QStringLiteral("SELECT PK_CPAG FROM FINCPAG WHERE FK_EMPRESAS = :E AND UPPER(NUMDOCTO) = :N"),
        {{QStringLiteral("E"), empresa}, {QStringLiteral("N"), numero}});
    if (chave <= 0)
        return QStringLiteral("Titulo não encontrado para fazer o rateio da Aprops.");

    // The old rows go with the new one or stay: one transaction for both.
    TKxTransacao transacao;
    // The old apportionment rows are deleted before the title is loaded. The replacement row below
    // carries the line's own value, not the installment value.
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :C"),
                {{QStringLiteral("C"), chave}});
    auto titulo = TEntidadeCustom::Create<TfinCPag>();
    if (!titulo->Load(chave) || titulo->DataSet()->IsEmpty())
        return QStringLiteral("Titulo não encontrado para fazer o rateio da Aprops.");
    auto* rateio = titulo->Rateio();
    rateio->Insert();
    TKxDataSet* r = rateio->GetValidQry();
    r->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(apropriacao);
    if (centro > 0)
        r->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(centro);
    r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(valor);
    r->FieldByName(QStringLiteral("OBS"))->SetAsString(obs);
    // A failed save raises, so neither Commit below is reached.
    if (!rateio->Save())
        throw EKxError(QStringLiteral("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
    titulo->Commit();
    transacao.Commit();
    return ifin::Sucesso();
}
