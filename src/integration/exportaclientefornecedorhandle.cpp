/*
 * Builds the party export files. CarregaCliFor refills the owned dataset that the screen's grid
 * shows, and SelecionaCliFor keeps the chosen keys as text that ListaSelecionados joins with
 * commas. Exporta passes that list to the party list query and opens a second dataset for it, so
 * the grid's rows are left alone. It asks LinhaCliFor for one fixed-width line per party (or
 * e-mail addresses in e-mail mode) and writes them with exportacaosci::GravaArquivo. ExportaSCI
 * reads its own query and writes comma-joined lines whose text fields are quoted. Every address,
 * contact and municipality lookup runs its own query for each party.
 */
#include "exportaclientefornecedorhandle.h"

#include "clifordao.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxconnection.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"
#include "linhasci.h"

#include <algorithm>

namespace {

// FormataMascara reads only the part before the first ";". The CPF pattern ends in four blanks, so
// its piece is 18 wide like the CNPJ piece and the fields after it keep their place.
const QString kMascaraCep = QStringLiteral("99999-999;0;");
const QString kMascaraFone = QStringLiteral("(9999)9999-9999;0;");
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;0;");
const QString kMascaraCpf = QStringLiteral("999.999.999-99    ;0;");

using TLinha = QVector<QVariant>;

// The first row of a statement as column name → text.
QHash<QString, QString> PrimeiraLinha(const TSqlComando& sql, const QStringList& colunas)
{
    QHash<QString, QString> r;
    const auto linhas = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
    if (linhas.isEmpty())
        return r;
    // Values are matched by position: the i-th name takes the i-th column of the first row, so the
    // statement's column order must follow the list. With no rows the hash stays empty.
    for (int i = 0; i < colunas.size(); ++i)
        r.insert(colunas.at(i), kxsql::Text(linhas.first().value(i)).trimmed());
    return r;
}

const QStringList kColunasEndereco = {"ENDERECO", "NUMERO", "BAIRRO", "FK_MUNICIPIO", "FK_UF",
                                      "CEP",      "CNPJ_CPF", "IE",   "CCM"};

// The default address of a kind, else any of it.
QHash<QString, QString> Endereco(const TSqlComando& padrao, const TSqlComando& qualquer)
{
    QHash<QString, QString> e = PrimeiraLinha(padrao, kColunasEndereco);
    // When both queries return nothing the hash is empty, and every value read from it later is an
    // empty string, which pads to blanks.
    return e.isEmpty() ? PrimeiraLinha(qualquer, kColunasEndereco) : e;
}

QString NomeMunicipio(const QString& chave)
{
    const TSqlComando sql = TCliForDAO::SqlMunicipio(chave);
    return kxsql::Text(sql.PrimeiroValor()).trimmed();
}

QString LinhaEndereco(const QHash<QString, QString>& e)
{
    // The street is cut to 34 and the number to 5, so with the comma the text is at most 40 before
    // padding.
    return PadRight(e.value("ENDERECO").trimmed().left(34) + u',' + e.value("NUMERO").left(5), 40);
}

QString Telefone(const QString& numero)
{
    if (numero.isEmpty())
        return TExportaClienteFornecedorHandle::FormataMascara(QString(), kMascaraFone);
    // "00" is put in front, dashes are dropped and 12 characters are kept for the pattern's twelve
    // "9"s. Example: "11-3333-4444" becomes "001133334444" and then "(0011)3333-4444". An empty
    // number gives the pattern with blanks in place of the digits.
    QString t = QStringLiteral("00") + numero;
    t.remove(u'-');
    return TExportaClienteFornecedorHandle::FormataMascara(t.left(12), kMascaraFone);
}

// The account's number when it is one and not zero; 0 otherwise.
qint64 Conta(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    // Text that is not a number, is zero or is negative gives 0, and callers read 0 as "no
    // account".
    return ok && v > 0 ? v : 0;
}

QString SemVirgula(const QString& t)
{
    return QString(t).remove(u',');
}

QString Aspas(const QString& t)
{
    return u'"' + t + u'"';
}

}  // namespace

TExportaClienteFornecedorHandle::TExportaClienteFornecedorHandle()
    : m_dados(std::make_unique<TKxDataSet>())
{
}

TExportaClienteFornecedorHandle::~TExportaClienteFornecedorHandle() = default;

void TExportaClienteFornecedorHandle::CarregaCliFor()
{
    m_dados->Close();
    TCliForDAO::SqlListaCliFor(Tipo, Situacao.left(1), FiltraData, DataInicial, DataFinal, QString(), Filtros)
        .AplicaEm(m_dados.get());
    m_dados->Open();
}

void TExportaClienteFornecedorHandle::SelecionaCliFor(qint64 chave, bool selecionado)
{
    const QString k = QString::number(chave);
    // A key already in the list is not added twice, and deselecting removes every copy of it.
    if (selecionado && !m_selecionados.contains(k))
        m_selecionados << k;
    else if (!selecionado)
        m_selecionados.removeAll(k);
}

QString TExportaClienteFornecedorHandle::ListaSelecionados() const
{
    return m_selecionados.join(u',');
}

int TExportaClienteFornecedorHandle::DigitoConta(const QString& codigo)
{
    // The weights start at 10 on the first character and drop by one per character. The sum is
    // taken modulo 11, and a remainder of 10 becomes 1. Example: "00123" gives 1·8 + 2·7 + 3·6 =
    // 40, and 40 mod 11 = 7.
    int soma = 0;
    int peso = 10;
    for (QChar c : codigo) {
        soma += (c.unicode() - u'0') * peso;
        --peso;
    }
    const int resto = soma % 11;
    return resto == 10 ? 1 : resto;
}

QString TExportaClienteFornecedorHandle::CodigoComDigito(qint64 codigo)
{
    // Zeros are added on the left up to five digits, but a longer code is not cut. Example: 123
    // gives "00123" plus the digit 7, so "001237".
    const QString numero = QString::number(codigo).rightJustified(5, u'0');
    return numero + QString::number(DigitoConta(numero));
}

// A value longer than the pattern's "9" positions is cut, so that every
// later piece of the line keeps its place.
QString TExportaClienteFornecedorHandle::FormataMascara(const QString& valor, const QString& mascara)
{
    const QString padrao = mascara.section(u';', 0, 0);
    QString r;
    int i = 0;
    // Example: the CEP "01310100" over "99999-999" gives "01310-100".
    for (QChar c : padrao) {
        if (c == u'9')
            r += i < valor.size() ? valor.at(i++) : QChar(u' ');
        else
            r += c;
    }
    return r;
}

QString TExportaClienteFornecedorHandle::LinhaCliFor(qint64 chave, TKxDataSet* parte)
{
    // A missing or null column reads as an empty string, so the supplier and client queries can
    // bring different columns.
    auto campo = [parte](const char* nome) {
        TKxField* f = parte->FindField(QLatin1String(nome));
        return f && !f->IsNull() ? f->AsString() : QString();
    };
    // In e-mail mode the line is only the party's own e-mail. Exporta drops it when blank and adds
    // the contacts' e-mails after it.
    if (Conteudo == ctEmail)
        return campo("EMAIL").trimmed();

    const bool fornecedor = Tipo == tpFornecedores;
    const auto faturamento = Endereco(TCliForDAO::SqlEndFaturamentoPadrao(chave), TCliForDAO::SqlEndFaturamento(chave));
    const auto cobranca = Endereco(TCliForDAO::SqlEndCobrancaPadrao(chave), TCliForDAO::SqlEndCobranca(chave));
    const auto entrega = Endereco(TCliForDAO::SqlEndEntregaPadrao(chave), TCliForDAO::SqlEndEntrega(chave));
    auto contatos = kxsql::Select(GetDefaultConnection(), TCliForDAO::SqlContatos(chave, false, 0).Sql,
                                  TCliForDAO::SqlContatos(chave, false, 0).Params);
    // Contacts are sorted on the sixth column as an integer, and the lowest one is taken. Without
    // contacts the row is empty, so the name, phone and fax are empty strings.
    std::sort(contatos.begin(), contatos.end(),
              [](const TLinha& a, const TLinha& b) { return a.value(5).toLongLong() < b.value(5).toLongLong(); });
    const TLinha contato = contatos.isEmpty() ? TLinha() : contatos.first();
    const QString nomeContato = kxsql::Text(contato.value(0)).trimmed();
    const QString foneContato = kxsql::Text(contato.value(1)).trimmed();
    const QString faxContato = kxsql::Text(contato.value(2)).trimmed();

    const qint64 conta = Conta(fornecedor ? campo("CTACTB_FOR_DES") : campo("CTACTB_CLI_REC"));
    // The line's code is the accounting account only when CodigoContaContabil is on and the
    // account is set. Otherwise it is the party key.
    const qint64 codigo = CodigoContaContabil && conta != 0 ? conta : chave;
    const QString tipoPessoa = campo("TIPOPESSOA").trimmed();
    // Only digits are meant to remain. Types "J" and "E" take the CNPJ pattern and any other type
    // takes the CPF one.
    const QString documento = RemoveChars(faturamento.value("CNPJ_CPF"), QStringLiteral("-./"));
    // Without a DATACADASTRO column the date is invalid, and the line ends with 8 blanks.
    const QDate cadastro = parte->FindField(QStringLiteral("DATACADASTRO"))
                               ? parte->FieldByName(QStringLiteral("DATACADASTRO"))->AsDateTime().date()
                               : QDate();

    // The appends below are the record layout in order. Suppliers skip the client-only pieces
    // (short name, CCM, collection district and CEP, the "N" flags and the e-mail block), so
    // moving or resizing any piece shifts every field after it.
    QString l;
    l += CodigoComDigito(codigo);
    l += Spaces(5);
    l += PadRight(campo("NOME"), 40);
    if (!fornecedor)
        l += PadRight(campo("NOMERESUMIDO"), 20);
    l += LinhaEndereco(faturamento);
    l += PadRight(faturamento.value("BAIRRO"), 25);
    l += PadRight(NomeMunicipio(faturamento.value("FK_MUNICIPIO")), 20);
    l += PadRight(faturamento.value("FK_UF"), 3);
    l += FormataMascara(QString(faturamento.value("CEP")).remove(u'-'), kMascaraCep);
    l += Telefone(foneContato);
    l += FormataMascara(documento, tipoPessoa == QLatin1String("J") || tipoPessoa == QLatin1String("E") ? kMascaraCnpj
                                                                                                          : kMascaraCpf);
    l += PadRight(faturamento.value("IE"), 20);
    if (!fornecedor)
        l += PadRight(faturamento.value("CCM"), 12);
    l += LinhaEndereco(cobranca);
    if (!fornecedor)
        l += PadRight(cobranca.value("BAIRRO"), 25);
    l += PadRight(NomeMunicipio(cobranca.value("FK_MUNICIPIO")), 20);
    l += PadRight(cobranca.value("FK_UF"), 3);
    if (!fornecedor)
        l += FormataMascara(QString(cobranca.value("CEP")).remove(u'-'), kMascaraCep);
    l += LinhaEndereco(entrega);
    l += QStringLiteral("00");
    if (!fornecedor)
        l += QStringLiteral("N");
    l += PadRight(nomeContato, 30);
    if (!fornecedor)
        l += Spaces(20);
    l += Spaces(3);
    if (fornecedor)
        l += Spaces(30);
    else
        l += QStringLiteral("N") + QString(16, u'0') + QStringLiteral("N") + PadRight(campo("EMAIL"), 40) + Spaces(5) +
             Spaces(5) + QStringLiteral("N") + Spaces(5) + Spaces(3);
    // The flag depends only on whether an account was found: "S" when there is one, "A" when there
    // is none.
    l += conta != 0 ? QStringLiteral("S") : QStringLiteral("A");
    l += Telefone(faxContato);
    l += Spaces(15);
    l += Spaces(15);
    // Without an account, six zeros take the width that CodigoComDigito gives to a code of up to
    // five digits.
    l += conta != 0 ? CodigoComDigito(conta) : QStringLiteral("000000");
    l += cadastro.isValid() ? cadastro.toString(QStringLiteral("yyyyMMdd")) : Spaces(8);
    return l;
}

int TExportaClienteFornecedorHandle::Exporta()
{
    // A blank path throws before any query runs.
    if (Caminho.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Diretório não informado !"));
    std::unique_ptr<TKxDataSet> partes(new TKxDataSet);
    TCliForDAO::SqlListaCliFor(Tipo, Situacao.left(1), FiltraData, DataInicial, DataFinal, ListaSelecionados(), Filtros)
        .AplicaEm(partes.get());
    partes->Open();
    QStringList linhas;
    {
        TKxWaitGuard espera(QStringLiteral("Gerando arquivo texto..."), partes->RecordCount());
        for (partes->First(); !partes->Eof(); partes->Next()) {
            KxWaitStep();
            const qint64 chave = partes->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger();
            const QString linha = LinhaCliFor(chave, partes.get());
            // Lines that are only blanks are skipped, so in e-mail mode a party without e-mail
            // adds nothing for itself.
            if (!linha.trimmed().isEmpty())
                linhas << linha;
            if (Conteudo == ctEmail) {
                const TSqlComando sql = TCliForDAO::SqlContatos(chave, false, 0);
                // The contacts come in the same order LinhaCliFor uses, and their e-mails are read
                // from the seventh column. Blank e-mails are skipped, but an address repeated
                // across contacts or the party is written again.
                auto contatos = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
                std::sort(contatos.begin(), contatos.end(), [](const TLinha& a, const TLinha& b) {
                    return a.value(5).toLongLong() < b.value(5).toLongLong();
                });
                for (const TLinha& c : contatos) {
                    const QString email = kxsql::Text(c.value(6)).trimmed();
                    if (!email.isEmpty())
                        linhas << email;
                }
            }
        }
    }
    exportacaosci::GravaArquivo(Caminho, linhas);
    Mensagem(QStringLiteral("Exportação concluída!"), 0);
    // The count includes the contacts' e-mail lines.
    return int(linhas.size());
}

QString TExportaClienteFornecedorHandle::ExportaSCI(const QString& tipo, const QString& caminho)
{
    // Any type not starting with "C", an empty one included, exports suppliers.
    const bool fornecedor = tipo.left(1) != QLatin1String("C");
    const TSqlComando sql = TCliForDAO::SqlCliForExportacao(fornecedor ? QStringLiteral("F") : QStringLiteral("C"));
    std::unique_ptr<TKxDataSet> d(sql.CriaQuery());
    d->Open();
    QStringList linhas;
    {
        TKxWaitGuard espera(QStringLiteral("Gerando Arquivo"), d->RecordCount());
        auto t = [&d](const char* nome) {
            TKxField* f = d->FieldByName(QLatin1String(nome));
            // This reads through FieldByName, unlike LinhaCliFor's lookup; a null value becomes an
            // empty string.
            return f->IsNull() ? QString() : f->AsString();
        };
        for (d->First(); !d->Eof(); d->Next()) {
            const QDate cadastro = d->FieldByName(QStringLiteral("DATACADASTRO"))->IsNull()
                                       ? QDate()
                                       : d->FieldByName(QStringLiteral("DATACADASTRO"))->AsDateTime().date();
            QStringList c;
            // The fields are joined by commas, so commas are removed from names and turned into
            // points in the number and complement. Dots are removed from CPF, CEP and IE, and
            // dashes from the IBGE code.
            c << t("PK_CLIFOR") << t("TIPOPESSOA") << Aspas(QString(t("CPF")).remove(u'.'))
              << Aspas(SemVirgula(t("NOMERESUMIDO"))) << Aspas(SemVirgula(t("NOME")))
              << Aspas(SemVirgula(t("ENDERECO")) + u' ' + t("NUMERO").trimmed().replace(u',', u'.'))
              << Aspas(QString(t("COMPLEMENTO")).replace(u',', u'.')) << Aspas(t("BAIRRO"))
              << Aspas(QString(t("CEP")).remove(u'.')) << QString(t("CODIBGE")).remove(u'-')
              << Aspas(t("MUNICIPIO").trimmed()) << Aspas(t("FK_UF")) << Aspas(t("FONE")) << Aspas(QString())
              << Aspas(QString(t("IE")).remove(u'.')) << Aspas(SemVirgula(t("NOMERESUMIDO")));
            // Suppliers get two more fields than clients: an "N" after the short name and a "2"
            // after the e-mail. That makes 23 fields against 21.
            if (fornecedor)
                c << Aspas(QStringLiteral("N"));
            c << Aspas(cadastro.isValid() ? cadastro.toString(QStringLiteral("yyyyMMdd")) : QString()) << Aspas(QString())
              << Aspas(t("EMAIL"));
            if (fornecedor)
                c << Aspas(QStringLiteral("2"));
            // This field is not quoted: "2" for the state "EX", else empty.
            c << (t("FK_UF").trimmed() == QLatin1String("EX") ? QStringLiteral("2") : QString());
            c << Aspas(t("ZFMSUFRAMA"));
            linhas << c.join(u',');
            KxWaitStep();
        }
    }
    exportacaosci::GravaArquivo(caminho, linhas);
    // The line break in the answer is written as "\n\r".
    return QStringLiteral("Arquivo: [") + caminho + QStringLiteral("].") + QStringLiteral("\n\r") +
           QStringLiteral(" Gerado com sucesso.");
}
