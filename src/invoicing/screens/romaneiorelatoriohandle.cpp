/*
 * Prints one report per key in Romaneios, as fixed-column text placed with PrintText and split
 * into pages with NewPage. For each key it loads the key's clients, products and carrier from SQL
 * into in-memory tables of field/value rows, then prints a page header, the client list, the
 * product list and a footer with the carrier and running totals. The company table is loaded once
 * per run, and the other tables are cleared and reloaded for each key. m_linha is the current
 * print line and is shared by every print method. m_folha is the page counter, and m_romaneio is
 * the key being printed. Each load must run before the print steps that read its table.
 */
#include "romaneiorelatoriohandle.h"

#include "romaneiodao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "mascaratexto.h"
#include "runtimesession.h"

namespace romaneiorelatorio {

const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;0;");
constexpr int kUltimaLinha = 56;

// Turns any cell into display text: null or invalid gives an empty string, a TKxDecimal goes
// through the "0.####" mask, and dates and datetimes print only the day/month/year part. Contem
// also compares cells through this text.
QString Texto(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return FormatByMask(QStringLiteral("0.####"), valor.value<TKxDecimal>().ToDouble());
    if (valor.userType() == QMetaType::QDate)
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (valor.userType() == QMetaType::QDateTime)
        return valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return valor.toString();
}

// A TKxDecimal cell is returned as is, and any other cell is parsed from its text. A null or
// unparseable cell gives a default-constructed TKxDecimal, so the totals do not fail on bad data.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal lido;
    if (!valor.isNull() && TKxDecimal::TryParse(valor.toString(), &lido))
        return lido;
    return {};
}

// A blank or all-space value returns an empty string without applying the mask, so empty document
// columns stay blank rather than showing mask punctuation.
QString Cnpj(const QVariant& valor)
{
    const QString cnpj = Texto(valor).trimmed();
    return cnpj.isEmpty() ? QString() : KxFormatMaskText(kMascaraCnpj, cnpj);
}

}  // namespace romaneiorelatorio

using namespace romaneiorelatorio;

// Values are matched to Campos by position, and a missing position reads as an invalid QVariant. A
// field with Tamanho > 0 is stored as text cut to that length, e.g. a client "numero" of "123456"
// with size 5 becomes "12345". Size 0 keeps the original typed value.
void TRomaneioRelatorioHandle::TTabela::Adiciona(const QVector<QVariant>& valores)
{
    QHash<QString, QVariant> linha;
    for (int i = 0; i < Campos.size(); ++i) {
        const QVariant valor = valores.value(i);
        linha.insert(Campos[i].Nome, Campos[i].Tamanho > 0 ? QVariant(Texto(valor).left(Campos[i].Tamanho)) : valor);
    }
    Linhas.append(linha);
}

// This is a linear scan that compares the text forms of both sides, so a key read as a number and
// one read as a string still match. The loaders use it to skip duplicate rows.
bool TRomaneioRelatorioHandle::TTabela::Contem(const QString& campo, const QVariant& valor) const
{
    for (const auto& linha : Linhas)
        if (Texto(linha.value(campo)) == Texto(valor))
            return true;
    return false;
}

// Adiciona is positional, so each field list must follow the column order of its matching
// TRomaneioDAO query. Sizes cap stored text, and 0 keeps the raw value.
TRomaneioRelatorioHandle::TRomaneioRelatorioHandle()
{
    m_empresa.Campos = {{QStringLiteral("pk_empresas"), 0}, {QStringLiteral("nomeempresa"), 50},
                        {QStringLiteral("endereco"), 50},   {QStringLiteral("numero"), 10},
                        {QStringLiteral("ie"), 18},         {QStringLiteral("bairro"), 50},
                        {QStringLiteral("municipio"), 50},  {QStringLiteral("estado"), 2},
                        {QStringLiteral("cep"), 15},        {QStringLiteral("cnpj"), 18},
                        {QStringLiteral("telefone"), 16},   {QStringLiteral("fax"), 16}};
    m_clientes.Campos = {{QStringLiteral("fk_clifor"), 0},  {QStringLiteral("nomeresumido"), 50},
                         {QStringLiteral("cpf"), 18},       {QStringLiteral("endereco"), 50},
                         {QStringLiteral("numero"), 5},     {QStringLiteral("complemento"), 60},
                         {QStringLiteral("bairro"), 60},    {QStringLiteral("municipio"), 60},
                         {QStringLiteral("pk_uf"), 2},      {QStringLiteral("ie"), 18},
                         {QStringLiteral("fone"), 16},      {QStringLiteral("ramal"), 5},
                         {QStringLiteral("fax"), 16}};
    // Quantity, weights and total use size 0 so they stay numeric and Decimal can read them
    // without parsing text.
    m_produtos.Campos = {{QStringLiteral("pk_produto"), 30},      {QStringLiteral("descricao"), 30},
                         {QStringLiteral("unidade"), 30},         {QStringLiteral("quantidade"), 0},
                         {QStringLiteral("pesoliquidototal"), 0}, {QStringLiteral("pesobrutototal"), 0},
                         {QStringLiteral("numero"), 20},          {QStringLiteral("pk_serienota"), 5},
                         {QStringLiteral("datageracao"), 0},      {QStringLiteral("totalgeral"), 0},
                         {QStringLiteral("pk_pedidonota"), 0},    {QStringLiteral("cpf"), 18},
                         {QStringLiteral("fk_cfop"), 6}};
    m_transportadora.Campos = {{QStringLiteral("fk_transp"), 0},   {QStringLiteral("nomeresumido"), 50},
                               {QStringLiteral("cpf"), 18},        {QStringLiteral("ie"), 18},
                               {QStringLiteral("endereco"), 60},   {QStringLiteral("numero"), 5},
                               {QStringLiteral("complemento"), 60}, {QStringLiteral("bairro"), 60},
                               {QStringLiteral("municipio"), 60},  {QStringLiteral("uftransp"), 2},
                               {QStringLiteral("motorista"), 60},  {QStringLiteral("placa"), 10},
                               {QStringLiteral("ufveiculo"), 2},   {QStringLiteral("data_saida"), 10},
                               {QStringLiteral("hora_saida"), 5},  {QStringLiteral("observacao"), 100}};
}

TRomaneioRelatorioHandle::~TRomaneioRelatorioHandle() = default;

// Resetting m_folha stops ImprimeRomaneios from calling NewPage before the first key.
void TRomaneioRelatorioHandle::PrintReport()
{
    m_folha = 0;
    ImprimeRomaneios();
}

void TRomaneioRelatorioHandle::Regua(int linha)
{
    // Prints a rule of 161 underscores from column 2, matching the report width.
    PrintText(linha, 2, QString(161, QLatin1Char('_')));
}

void TRomaneioRelatorioHandle::CarregaEmpresa()
{
    // The company of the current session is loaded. Rows are de-duplicated on column 0, and the
    // header reads only the first row.
    const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), TRomaneioDAO::SqlEmpresa(empresa)))
        if (!m_empresa.Contem(QStringLiteral("pk_empresas"), linha.value(0)))
            m_empresa.Adiciona(linha);
}

void TRomaneioRelatorioHandle::CarregaClientes()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), TRomaneioDAO::SqlClientesRomaneio(m_romaneio));
    // The wait dialog counts one step per fetched row, duplicates included.
    TKxWaitGuard espera(QStringLiteral("Aguarde carregando dados dos clientes "), linhas.size());
    for (const kxsql::TRow& linha : linhas) {
        // Clients are de-duplicated on fk_clifor (column 0), so each appears only once in the
        // list.
        if (!m_clientes.Contem(QStringLiteral("fk_clifor"), linha.value(0)))
            m_clientes.Adiciona(linha);
        KxWaitStep();
    }
}

void TRomaneioRelatorioHandle::CarregaProdutos()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), TRomaneioDAO::SqlProdutosRomaneio(m_romaneio));
    TKxWaitGuard espera(QStringLiteral("Aguarde carregando dados dos Produtos "), linhas.size());
    for (const kxsql::TRow& linha : linhas) {
        // Products are not de-duplicated, and every fetched row becomes one printed line.
        m_produtos.Adiciona(linha);
        KxWaitStep();
    }
}

void TRomaneioRelatorioHandle::CarregaTransportadora()
{
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(), TRomaneioDAO::SqlTransportadoraRomaneio(m_romaneio)))
        if (!m_transportadora.Contem(QStringLiteral("fk_transp"), linha.value(0)))
            m_transportadora.Adiciona(linha);
}

void TRomaneioRelatorioHandle::ImprimeRomaneios()
{
    // All tables are emptied so rows from an earlier PrintReport call do not carry over. The
    // company is then loaded once for every key.
    m_empresa.Linhas.clear();
    m_clientes.Linhas.clear();
    m_produtos.Linhas.clear();
    m_transportadora.Linhas.clear();
    CarregaEmpresa();
    for (const QString& chave : Romaneios) {
        bool ok = false;
        m_romaneio = chave.trimmed().toLongLong(&ok);
        // Keys that do not parse as integers after trimming are skipped with no message.
        if (!ok)
            continue;
        // After the first key printed, each key starts a new page. m_folha restarts, so the page
        // numbers count from 1 for each key.
        if (m_folha > 0) {
            m_folha = 0;
            NewPage();
        }
        m_clientes.Linhas.clear();
        m_produtos.Linhas.clear();
        m_transportadora.Linhas.clear();
        // The totals are per key, so they are reset before the products are summed.
        m_quantidade = m_pesoBruto = m_pesoLiquido = TKxDecimal();
        CarregaClientes();
        CarregaProdutos();
        CarregaTransportadora();

        TKxWaitGuard espera(QStringLiteral("Aguarde imprimindo Relatório Romaneios "), m_produtos.Linhas.size());
        ImprimeCabecalho();
        ImprimeCabecalhoClientes();
        for (const auto& cliente : m_clientes.Linhas) {
            // The break check runs before each row, so a full page is closed and its headers
            // reprinted before the row lands.
            if (QuebraPagina()) {
                ImprimeCabecalho();
                ImprimeCabecalhoClientes();
            }
            ImprimeCliente(cliente);
            ++m_linha;
        }
        Regua(m_linha);
        // If the client list fills the page, only the page header is reprinted, since the products
        // header follows anyway.
        if (QuebraPagina())
            ImprimeCabecalho();
        ImprimeCabecalhoProdutos();
        for (const auto& produto : m_produtos.Linhas) {
            if (QuebraPagina()) {
                ImprimeCabecalho();
                ImprimeCabecalhoProdutos();
            }
            ImprimeProduto(produto);
            // The quantity and both weights are summed as printed, and ImprimeRodape shows the
            // sums.
            m_quantidade += Decimal(produto.value(QStringLiteral("quantidade")));
            m_pesoBruto += Decimal(produto.value(QStringLiteral("pesobrutototal")));
            m_pesoLiquido += Decimal(produto.value(QStringLiteral("pesoliquidototal")));
            ++m_linha;
            KxWaitStep();
        }
        // The footer is printed from the current m_linha.
        ImprimeRodape();
    }
}

bool TRomaneioRelatorioHandle::QuebraPagina(bool forcar)
{
    if (m_linha <= kUltimaLinha && !forcar)
        return false;
    ++m_linha;
    Regua(m_linha);
    NewPage();
    return true;
}

void TRomaneioRelatorioHandle::ImprimeCabecalho()
{
    ++m_folha;
    m_linha = 2;
    const QHash<QString, QVariant> empresa = m_empresa.Linhas.value(0);
    const auto campo = [&empresa](const char* nome) { return Texto(empresa.value(QLatin1String(nome))); };
    Regua(2);
    PrintText(3, 32, QStringLiteral("Empresa : ") + campo("nomeempresa"));
    PrintText(3, 85, QStringLiteral("CNPJ     : ") + campo("cnpj"));
    PrintText(3, 133, QStringLiteral("Romaneio: ") + QString::number(m_romaneio));
    PrintText(4, 32, QString::fromUtf8("Endereço: ") + campo("endereco").trimmed() + QLatin1Char(',') +
                         campo("numero").trimmed());
    PrintText(4, 85, QStringLiteral("IE       : ") + campo("ie"));
    PrintText(4, 133, QStringLiteral("Folha   : ") + QString::number(m_folha));
    PrintText(5, 32, QStringLiteral("Bairro  : ") + campo("bairro"));
    PrintText(5, 85, QStringLiteral("Municipio: ") + campo("municipio"));
    PrintText(5, 133, QStringLiteral("UF      : ") + campo("estado"));
    Regua(6);
    m_linha = 8;
}

void TRomaneioRelatorioHandle::ImprimeCabecalhoClientes()
{
    PrintText(m_linha, 2, QString::fromUtf8("Destinatários"));
    Regua(++m_linha);
    ++m_linha;
    // These columns must stay aligned with the ones ImprimeCliente writes.
    const QList<QPair<int, QString>> titulos = {
        {2, QStringLiteral("Nome")},   {21, QStringLiteral("CNPJ")},  {39, QString::fromUtf8("Enderço")},
        {67, QStringLiteral("Bairro")}, {85, QString::fromUtf8("Município")}, {103, QStringLiteral("UF")},
        {106, QStringLiteral("IE")},   {124, QStringLiteral("Telefone")}, {134, QStringLiteral("Fax")}};
    for (const auto& [coluna, titulo] : titulos)
        PrintText(m_linha, coluna, titulo);
    Regua(++m_linha);
    ++m_linha;
}

void TRomaneioRelatorioHandle::ImprimeCabecalhoProdutos()
{
    // The leading increment leaves a blank line between the client rule and the products title.
    ++m_linha;
    PrintText(m_linha, 2, QStringLiteral("Produtos"));
    Regua(++m_linha);
    ++m_linha;
    PrintText(m_linha, 2, QString::fromUtf8("Código"));
    PrintText(m_linha, 19, QString::fromUtf8("Descrição"));
    PrintText(m_linha, 51, QStringLiteral("UN"));
    // The numeric titles are right-aligned in the same widths used for their values in
    // ImprimeProduto.
    PrintText(m_linha, 56, QStringLiteral("Quantidade"), 10, alDireita);
    PrintText(m_linha, 66, QStringLiteral("Nota"), 20, alDireita);
    PrintText(m_linha, 87, QStringLiteral("Ser"), 3, alDireita);
    PrintText(m_linha, 91, QString::fromUtf8("Emissão"));
    PrintText(m_linha, 100, QStringLiteral("V.Nota"), 12, alDireita);
    PrintText(m_linha, 121, QStringLiteral("CNPJ"), 18, alDireita);
    PrintText(m_linha, 142, QStringLiteral("CFOP"));
    Regua(++m_linha);
    ++m_linha;
}

void TRomaneioRelatorioHandle::ImprimeCliente(const QHash<QString, QVariant>& cliente)
{
    const auto campo = [&cliente](const char* nome) { return Texto(cliente.value(QLatin1String(nome))); };
    // Text is cut with left() so each value fits before the next column starts.
    PrintText(m_linha, 2, campo("nomeresumido").left(20));
    PrintText(m_linha, 21, Cnpj(cliente.value(QStringLiteral("cpf"))));
    PrintText(m_linha, 39, campo("endereco").trimmed().left(30) + QLatin1Char(',') + campo("numero").trimmed());
    PrintText(m_linha, 67, campo("bairro").trimmed().left(20));
    PrintText(m_linha, 85, campo("municipio").left(20));
    PrintText(m_linha, 103, campo("pk_uf"));
    PrintText(m_linha, 106, campo("ie"));
    PrintText(m_linha, 124, campo("fone"));
    PrintText(m_linha, 134, campo("fax"));
}

void TRomaneioRelatorioHandle::ImprimeProduto(const QHash<QString, QVariant>& produto)
{
    const auto campo = [&produto](const char* nome) { return Texto(produto.value(QLatin1String(nome))); };
    PrintText(m_linha, 2, campo("pk_produto").left(17));
    PrintText(m_linha, 19, campo("descricao").left(30));
    PrintText(m_linha, 51, campo("unidade").left(4));
    // The quantity goes through Decimal so a missing or non-numeric cell prints from a default
    // TKxDecimal instead of failing.
    PrintText(m_linha, 56,
              FormatByMask(QStringLiteral("####0.0000"), Decimal(produto.value(QStringLiteral("quantidade"))).ToDouble()),
              10, alDireita);
    // The note number is parsed from trimmed text, so a non-numeric value prints as 0 through the
    // grouping mask.
    PrintText(m_linha, 66,
              FormatByMask(QStringLiteral("###,###,###,###,###0"), campo("numero").trimmed().toLongLong()), 20,
              alDireita);
    PrintText(m_linha, 87, campo("pk_serienota").left(3), 3, alDireita);
    PrintText(m_linha, 90, campo("datageracao"), 10, alDireita);
    PrintText(m_linha, 100,
              FormatByMask(QStringLiteral("####,###0.00"), Decimal(produto.value(QStringLiteral("totalgeral"))).ToDouble()),
              12, alDireita);
    PrintText(m_linha, 120, Cnpj(produto.value(QStringLiteral("cpf"))), 18, alDireita);
    PrintText(m_linha, 142, campo("fk_cfop").left(4), 4, alDireita);
}

void TRomaneioRelatorioHandle::ImprimeRodape()
{
    // Only the first carrier row is read. A key with no carrier prints the labels with blank
    // values.
    const QHash<QString, QVariant> transp = m_transportadora.Linhas.value(0);
    const auto campo = [&transp](const char* nome) { return Texto(transp.value(QLatin1String(nome))); };
    const int l = m_linha;
    Regua(l);
    PrintText(l + 1, 2, QStringLiteral("Transportadora: ") + campo("nomeresumido").trimmed());
    PrintText(l + 1, 66, QStringLiteral("CNPJ  : ") + campo("cpf").trimmed());
    PrintText(l + 1, 95, QStringLiteral("IE: ") + campo("ie").trimmed());
    PrintText(l + 2, 2, QString::fromUtf8("Endereço: ") + campo("endereco").trimmed());
    PrintText(l + 2, 66, QStringLiteral("Bairro: ") + campo("bairro").trimmed());
    PrintText(l + 2, 95, QString::fromUtf8("Município   : ") + campo("municipio").trimmed());
    PrintText(l + 2, 123, QStringLiteral("UF: ") + campo("uftransp").trimmed());
    // The same summed quantity fills both the volume count and, under an integer mask, the volume
    // numbering.
    PrintText(l + 3, 2, QStringLiteral("Qtd. Volumes: ") + FormatByMask(QStringLiteral("##,###0.00"), m_quantidade.ToDouble()));
    PrintText(l + 3, 26, QString::fromUtf8("Espécie Volumes:                    "));
    PrintText(l + 3, 66,
              QString::fromUtf8("Numeração Volumes: ") + FormatByMask(QStringLiteral("##,###0"), m_quantidade.ToDouble()));
    PrintText(l + 3, 95, QStringLiteral("Peso Bruto  : ") + FormatByMask(QStringLiteral("#,###0.0000"), m_pesoBruto.ToDouble()));
    PrintText(l + 3, 121, QString(28, QLatin1Char('_')));
    PrintText(l + 4, 2, QStringLiteral("Motorista   : ") + campo("motorista").trimmed());
    PrintText(l + 4, 66, QStringLiteral("Placa : ") + campo("placa").trimmed());
    PrintText(l + 4, 84, QStringLiteral("UF: ") + campo("ufveiculo"));
    PrintText(l + 4, 95,
              QStringLiteral("Peso Liquido: ") + FormatByMask(QStringLiteral("#,###0.0000"), m_pesoLiquido.ToDouble()));
    PrintText(l + 4, 120, QStringLiteral("|Carimbo/Assinatura           |"));
    PrintText(l + 5, 2, QString::fromUtf8("Data Saída  : ") + campo("data_saida"));
    PrintText(l + 5, 26, QString::fromUtf8("Hora Saída: ") + campo("hora_saida"));
    PrintText(l + 5, 120, QStringLiteral("|                             |"));
    PrintText(l + 6, 2, QString::fromUtf8("Observação  : ") + campo("observacao"));
    PrintText(l + 6, 120, QStringLiteral("|                             |"));
    PrintText(l + 7, 120, QStringLiteral("|") + QString(28, QLatin1Char('_')));
    // The footer uses lines l through l+7, and m_linha is left just past it.
    m_linha = l + 8;
}
