/*
 * Fills two in-memory datasets for the fiscal stock books from the statements of TInventarioDao:
 * P7, the inventory on a date, and P3, the stock movements of a period. The constructor gives both
 * datasets their fields once. Each Gera call reads rows into local structs, sorts and totals them
 * in memory, then empties its dataset and appends the result with controls disabled. Data sources
 * are pointed at the datasets, which the handle owns. Group codes are named through one shared
 * table plus the two third-party codes.
 */
#include "inventariohandle.h"

#include "inventariodao.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

#include <algorithm>
#include <tuple>

namespace {

// Code and printed name of each inventory group, in the order CarregaGrupos lists them; NomeGrupo
// looks codes up here.
const char* const kGrupos[][2] = {
    {"0", "SEM REGISTRO DE INVENTÁRIO"}, {"1", "ACABADO"}, {"2", "SEMI-ACABADO"},
    {"3", "MATÉRIA-PRIMA"}, {"4", "EMBALAGENS"}, {"5", "INTERMEDIÁRIO"},
    {"6", "REVENDA"}, {"7", "BENS DO ATIVO"}, {"8", "MATERIAIS DE USO E CONSUMO"},
};

// Only adds a definition; it takes effect when CreateDataSet runs after all fields are added.
void Campo(TKxClientDataSet* ds, const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    def.Precision = precisao;
    ds->FieldDefs().append(def);
}

// A null value gives a default TKxDecimal, the value GeraModeloP7 compares quantities against. A
// value already holding a TKxDecimal is taken as is, and anything else goes through its text and
// TryParse.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.canConvert<TKxDecimal>() && valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(valor.toString(), &d);
    return d;
}

// Two decimals by the mask, used for unit costs and the printed total.
TKxDecimal Round2(const TKxDecimal& v)
{
    return RoundByMask(QStringLiteral("0.00"), v);
}

// Five decimals, the precision at which P7 quantities are valued.
TKxDecimal Round5(const TKxDecimal& v)
{
    return RoundByMask(QStringLiteral("0.00000"), v);
}

// "12.345.678/0001-90" from the fourteen digits.
QString CnpjFormatado(const QString& cnpj)
{
    // Input without exactly fourteen digits is returned trimmed, as given; otherwise the digits
    // are cut 2-3-3-4-2.
    const QString d = OnlyDigits(cnpj);
    if (d.size() != 14)
        return cnpj.trimmed();
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

} // namespace

// Fields are defined here once, so the generators only ever empty and refill the same two
// datasets.
TInventarioHandle::TInventarioHandle()
    : m_p7(std::make_unique<TKxClientDataSet>())
    , m_p3(std::make_unique<TKxClientDataSet>())
{
    CriaTabelas();
}

TInventarioHandle::~TInventarioHandle() = default;

// The third-party codes are tested before the table. An unknown code yields an empty name, which
// then fills the group name field.
QString TInventarioHandle::NomeGrupo(const QString& codigo)
{
    if (codigo == QLatin1String(GrupoDeTerceiros))
        return QStringLiteral("DE TERCEIROS EM SEU PODER");
    if (codigo == QLatin1String(GrupoEmTerceiros))
        return QStringLiteral("EM PODER DE TERCEIROS");
    for (const auto& g : kGrupos)
        if (codigo == QLatin1String(g[0]))
            return QString::fromUtf8(g[1]);
    return {};
}

void TInventarioHandle::CarregaGrupos(TKxClientDataSet* dataSet)
{
    // The dataset must already have the pk_grupoinventario and grupoinventario fields. Rows are
    // appended in table order, codes 0 to 8, without clearing what is there.
    for (const auto& g : kGrupos) {
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("pk_grupoinventario"))->SetAsString(QString::fromLatin1(g[0]));
        dataSet->FieldByName(QStringLiteral("grupoinventario"))->SetAsString(QString::fromUtf8(g[1]));
        dataSet->Post();
    }
}

void TInventarioHandle::CriaTabelas()
{
    TKxClientDataSet* p7 = m_p7.get();
    Campo(p7, "NomeEmpresa", ftString, 100);
    Campo(p7, "IE", ftString, 30);
    Campo(p7, "CNPJ", ftString, 20);
    Campo(p7, "Data", ftString, 10);
    Campo(p7, "DescricaoRed", ftString, 120);
    Campo(p7, "Imprime", ftString, 1);
    Campo(p7, "cod_Produto", ftString, 30);
    Campo(p7, "UnidadeEstoque", ftString, 10);
    Campo(p7, "Classificacao", ftString, 20);
    // The P7 decimal fields pass 8 as size and 18 as precision; the P3 ones pass 4 and 18.
    Campo(p7, "ValorUnitario", ftFMTBcd, 8, 18);
    Campo(p7, "Quantidade", ftFMTBcd, 8, 18);
    Campo(p7, "ValorTotal", ftFMTBcd, 8, 18);
    Campo(p7, "ValorTotal1", ftFMTBcd, 8, 18);
    Campo(p7, "TotalGeral", ftFMTBcd, 8, 18);
    Campo(p7, "Decricao_Grupo", ftString, 60);
    Campo(p7, "GrupoInventario", ftString, 4);
    Campo(p7, "DescGrupoInventario", ftString, 40);
    // For the printed book: "(code) description" and the product group within its inventory group.
    Campo(p7, "DescricaoProduto", ftString, 160);
    Campo(p7, "ChaveGrupoProduto", ftString, 70);
    p7->CreateDataSet();

    TKxClientDataSet* p3 = m_p3.get();
    Campo(p3, "pk_grupoinventario", ftString, 4);
    Campo(p3, "grupoinventario", ftString, 30);
    Campo(p3, "pk_produto", ftString, 30);
    Campo(p3, "descricao_produto", ftString, 120);
    Campo(p3, "unidade_estoque", ftString, 10);
    Campo(p3, "classificacao_fiscal", ftString, 20);
    Campo(p3, "estoque_anterior", ftFMTBcd, 4, 18);
    Campo(p3, "especie", ftString, 60);
    Campo(p3, "numero", ftString, 30);
    Campo(p3, "data", ftDate);
    Campo(p3, "serie", ftString, 10);
    Campo(p3, "lancamento", ftInteger);
    Campo(p3, "dia", ftInteger);
    Campo(p3, "contabil", ftString, 1);
    Campo(p3, "fiscal", ftString, 4);
    Campo(p3, "entrada_saida", ftString, 1);
    Campo(p3, "codigo", ftInteger);
    Campo(p3, "quantidade", ftFMTBcd, 4, 18);
    Campo(p3, "valor", ftFMTBcd, 4, 18);
    Campo(p3, "ipi", ftFMTBcd, 4, 18);
    Campo(p3, "flag", ftString, 1);
    Campo(p3, "producao", ftString, 1);
    Campo(p3, "estoque", ftFMTBcd, 4, 18);
    Campo(p3, "observacao", ftString, 400);
    // Nine subtotal fields, in the same order as the subtotais array and the Sub indices of
    // GeraModeloP3.
    for (const char* subtotal : {"subtot_movint_E", "subtot_movint_S", "subtot_nf_E", "subtot_nf_S", "subtot_entrada_T",
                                 "subtot_saida_T", "estoque_movint_f", "estoque_nf_f", "subtot_movint_T"})
        Campo(p3, subtotal, ftFMTBcd, 4, 18);
    p3->CreateDataSet();
}

// A null data source is ignored. The handle keeps ownership of the dataset, so the data source
// must not use it after the handle is destroyed.
void TInventarioHandle::SetDataSourceP7(TKxDataSource* dataSource)
{
    if (dataSource)
        dataSource->SetDataSet(m_p7.get());
}

void TInventarioHandle::SetDataSourceP3(TKxDataSource* dataSource)
{
    if (dataSource)
        dataSource->SetDataSet(m_p3.get());
}

void TInventarioHandle::GeraModeloP7(int empresa, const QDate& data)
{
    // One book line; its value fields are filled only after the places of a product are merged.
    struct TLinhaP7 {
        QString Descricao, Produto, Unidade, Classificacao, DescricaoGrupo, Grupo;
        TKxDecimal Unitario, Quantidade, ValorTotal, ValorTotal1, TotalGeral;
    };
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> empresas = kxsql::Select(
        conexao,
        QStringLiteral("SELECT NOMEEMPRESA, IE, CNPJ, FK_ATIVIDADEEMPRESA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}});
    // The company must exist, since its name, IE, formatted CNPJ and activity head every line. A
    // non-numeric activity turns into 0 and takes the classification ordering below.
    if (empresas.isEmpty())
        throw EKxError(QStringLiteral("-Empresa %1 não encontrada.").arg(empresa));
    const QString nomeEmpresa = kxsql::Text(empresas[0][0]).trimmed();
    const QString ie = kxsql::Text(empresas[0][1]).trimmed();
    const QString cnpj = CnpjFormatado(kxsql::Text(empresas[0][2]));
    const int atividade = kxsql::Text(empresas[0][3]).trimmed().toInt();

    QVector<TLinhaP7> linhas;
    {
        TKxWaitGuard espera(QStringLiteral("Processando..."));
        const TSqlComando sql = TInventarioDao::GetSqlModeloP7(empresa, data);
        for (const kxsql::TRow& r : kxsql::Select(conexao, sql.Sql, sql.Params)) {
            TLinhaP7 l;
            // Indices follow the select list of GetSqlModeloP7: 4 is VALORUNITARIO, 5 QUANTIDADE,
            // 7 GRUPOINVENTARIO and 8 TIPO.
            l.Quantidade = Decimal(r[5]);
            // A place's balance that is not above zero is left out before anything is summed.
            if (l.Quantidade <= TKxDecimal())
                continue;
            l.Descricao = kxsql::Text(r[0]).trimmed();
            l.Produto = kxsql::Text(r[1]).trimmed();
            l.Unidade = kxsql::Text(r[2]).trimmed();
            l.Classificacao = kxsql::Text(r[3]).trimmed();
            l.Unitario = Decimal(r[4]);
            l.DescricaoGrupo = kxsql::Text(r[6]).trimmed();
            const QString tipo = kxsql::Text(r[8]).trimmed();
            // TIPO 1 moves the place's stock to GrupoDeTerceiros and 0 to GrupoEmTerceiros. Any
            // other value, including none, keeps the product's own inventory group.
            l.Grupo = tipo == QLatin1String("1")   ? QString::fromLatin1(GrupoDeTerceiros)
                      : tipo == QLatin1String("0") ? QString::fromLatin1(GrupoEmTerceiros)
                                                   : kxsql::Text(r[7]).trimmed();
            linhas.append(l);
        }
    }

    QVector<TLinhaP7> livro;
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde..."), int(linhas.size()));
        // Sorting by group then product puts all places of a product within one group next to each
        // other, which the merge loop needs. The same product can still appear under two groups
        // when some of its places are third-party.
        std::stable_sort(linhas.begin(), linhas.end(), [](const TLinhaP7& a, const TLinhaP7& b) {
            return std::tie(a.Grupo, a.Produto) < std::tie(b.Grupo, b.Produto);
        });
        // One row per product and group, over its stock places. Every product
        // is valued on the quantity the book prints (five decimals) and the
        // unit cost to the cent.
        for (int i = 0; i < linhas.size();) {
            // The first row of a run supplies every field but the quantity. The unit cost subquery
            // depends on product and company only, so it is the same on every place row. For
            // example, 2.5 and 1.25 at a cost of 10.004 merge to 3.75, valued 3.75 × 10.00 = 37.5.
            TLinhaP7 l = linhas[i];
            int j = i + 1;
            for (; j < linhas.size() && linhas[j].Grupo == l.Grupo && linhas[j].Produto == l.Produto; ++j)
                l.Quantidade += linhas[j].Quantidade;
            const TKxDecimal valor = Round5(l.Quantidade) * Round2(l.Unitario);
            const bool terceiros = l.Grupo == QLatin1String(GrupoDeTerceiros) ||
                                   l.Grupo == QLatin1String(GrupoEmTerceiros);
            l.ValorTotal1 = valor;
            // Third-party lines keep their value in ValorTotal1 but put the default value in
            // ValorTotal, so only own stock adds to that total. TotalGeral is the value rounded to
            // the cent.
            l.ValorTotal = terceiros ? TKxDecimal() : valor;
            l.TotalGeral = Round2(valor);
            livro.append(l);
            // One progress step per source row, matching the count given to the wait guard.
            for (; i < j; ++i)
                KxWaitStep();
        }
    }
    // Activity 1 orders by inventory group, product group and description; every other activity
    // puts the fiscal classification first. Both sorts are stable, so equal keys keep the group
    // and product order above.
    if (atividade == 1)
        std::stable_sort(livro.begin(), livro.end(), [](const TLinhaP7& a, const TLinhaP7& b) {
            return std::tie(a.Grupo, a.DescricaoGrupo, a.Descricao) < std::tie(b.Grupo, b.DescricaoGrupo, b.Descricao);
        });
    else
        std::stable_sort(livro.begin(), livro.end(), [](const TLinhaP7& a, const TLinhaP7& b) {
            return std::tie(a.Classificacao, a.Grupo, a.DescricaoGrupo, a.Descricao) <
                   std::tie(b.Classificacao, b.Grupo, b.DescricaoGrupo, b.Descricao);
        });

    TKxClientDataSet* p7 = m_p7.get();
    p7->DisableControls();
    // If filling throws, controls are enabled again before the error goes on, so bound views are
    // not left frozen. On success the cursor is left on the first line.
    try {
        p7->EmptyDataSet();
        const QString textoData = data.toString(QStringLiteral("dd/MM/yyyy"));
        for (const TLinhaP7& l : std::as_const(livro)) {
            p7->Append();
            p7->FieldByName(QStringLiteral("NomeEmpresa"))->SetAsString(nomeEmpresa);
            p7->FieldByName(QStringLiteral("IE"))->SetAsString(ie);
            p7->FieldByName(QStringLiteral("CNPJ"))->SetAsString(cnpj);
            p7->FieldByName(QStringLiteral("Data"))->SetAsString(textoData);
            p7->FieldByName(QStringLiteral("DescricaoRed"))->SetAsString(l.Descricao);
            p7->FieldByName(QStringLiteral("Imprime"))->SetAsString(QStringLiteral("1"));
            p7->FieldByName(QStringLiteral("cod_Produto"))->SetAsString(l.Produto);
            p7->FieldByName(QStringLiteral("UnidadeEstoque"))->SetAsString(l.Unidade);
            p7->FieldByName(QStringLiteral("Classificacao"))->SetAsString(l.Classificacao);
            p7->FieldByName(QStringLiteral("ValorUnitario"))->SetAsBCD(l.Unitario);
            p7->FieldByName(QStringLiteral("Quantidade"))->SetAsBCD(l.Quantidade);
            p7->FieldByName(QStringLiteral("ValorTotal"))->SetAsBCD(l.ValorTotal);
            p7->FieldByName(QStringLiteral("ValorTotal1"))->SetAsBCD(l.ValorTotal1);
            p7->FieldByName(QStringLiteral("TotalGeral"))->SetAsBCD(l.TotalGeral);
            p7->FieldByName(QStringLiteral("Decricao_Grupo"))->SetAsString(l.DescricaoGrupo);
            p7->FieldByName(QStringLiteral("GrupoInventario"))->SetAsString(l.Grupo);
            // Group 1 with product group TINTAS gives the key "1|TINTAS"; the bar keeps the two
            // parts apart.
            p7->FieldByName(QStringLiteral("DescGrupoInventario"))->SetAsString(NomeGrupo(l.Grupo));
            p7->FieldByName(QStringLiteral("DescricaoProduto"))
                ->SetAsString(QStringLiteral("(") + l.Produto + QStringLiteral(") ") + l.Descricao);
            p7->FieldByName(QStringLiteral("ChaveGrupoProduto"))->SetAsString(l.Grupo + u'|' + l.DescricaoGrupo);
            p7->Post();
        }
        p7->First();
    } catch (...) {
        p7->EnableControls();
        throw;
    }
    p7->EnableControls();
}

void TInventarioHandle::GeraModeloP3(int empresa, const QString& produtoInicial, const QString& grupos, bool marca,
                                     const QString& produtoFinal, const QDate& dataFinal, const QDate& dataInicial)
{
    // One book row as read. Codigo defaults to 3, and Sub holds the nine subtotals, set only on a
    // product's last row.
    struct TLinhaP3 {
        QString Grupo, Produto, Descricao, Unidade, Classificacao, Especie, Numero, Serie, Fiscal, EntradaSaida,
            Producao, Observacao, Flag;
        QDate Data;
        int Lancamento = 0, Codigo = 3;
        TKxDecimal EstoqueAnterior, Quantidade, Valor, Ipi, Estoque;
        TKxDecimal Sub[9];
    };
    QVector<TLinhaP3> linhas;
    {
        TKxWaitGuard espera(QStringLiteral("Abrindo... "));
        const TSqlComando sql =
            TInventarioDao::GetSqlModeloP3(empresa, produtoInicial, grupos, produtoFinal, dataFinal, dataInicial);
        for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params)) {
            TLinhaP3 l;
            // Indices follow the select list of GetSqlModeloP3, from ESTOQUE_ANTERIOR at 0 to
            // OBSERVACAO at 17.
            l.EstoqueAnterior = Decimal(r[0]);
            l.Grupo = kxsql::Text(r[1]).trimmed();
            l.Produto = kxsql::Text(r[2]).trimmed();
            l.Descricao = kxsql::Text(r[3]).trimmed();
            l.Unidade = kxsql::Text(r[4]).trimmed();
            l.Classificacao = kxsql::Text(r[5]).trimmed();
            l.Numero = kxsql::Text(r[6]).trimmed();
            l.Data = r[7].toDate();
            l.Lancamento = int(kxsql::Key(r[8]));
            l.EntradaSaida = kxsql::Text(r[9]).trimmed();
            l.Quantidade = Decimal(r[10]);
            l.Especie = kxsql::Text(r[11]).trimmed();
            l.Serie = kxsql::Text(r[12]).trimmed();
            l.Fiscal = kxsql::Text(r[13]).trimmed();
            l.Valor = Decimal(r[14]);
            l.Ipi = Decimal(r[15]);
            l.Producao = kxsql::Text(r[16]).trimmed();
            l.Observacao = kxsql::Text(r[17]).trimmed();
            // The row as the book shows it.
            if (l.Grupo.isEmpty())
                l.Grupo = QStringLiteral("0");
            // A series of "." is shown empty. The CFOP loses its dots and keeps at most four
            // characters, so "5.102" becomes "5102", and a missing one becomes "0".
            if (l.Serie == QLatin1String("."))
                l.Serie.clear();
            l.Fiscal.remove(u'.');
            l.Fiscal = l.Fiscal.isEmpty() ? QStringLiteral("0") : l.Fiscal.left(4);
            // Codigo is 1 for internal movements (P), 2 for notes (N) and 3 otherwise. The species
            // from the query is replaced by CI or NF on the same mark.
            l.Codigo = l.Producao == QLatin1String("N") ? 2 : l.Producao == QLatin1String("P") ? 1 : 3;
            l.Especie = l.Producao == QLatin1String("P") ? QStringLiteral("CI") : QStringLiteral("NF");
            linhas.append(l);
        }
    }
    // The rows of one product end up together and in date order, which the running totals below
    // need. Within a day, N rows sort before P rows and entries (E) before exits (S).
    std::stable_sort(linhas.begin(), linhas.end(), [](const TLinhaP3& a, const TLinhaP3& b) {
        return std::tie(a.Descricao, a.Produto, a.Data, a.Producao, a.EntradaSaida) <
               std::tie(b.Descricao, b.Produto, b.Data, b.Producao, b.EntradaSaida);
    });
    {
        TKxWaitGuard espera(QStringLiteral("Processando... "), int(linhas.size()));
        // The day-end stock runs over the period: the balance before it plus
        // every entry and exit up to that day.
        TKxDecimal e, s, eP, sP, eN, sN;
        // e and s run over the whole product, while eP, sP, eN and sN split them into internal and
        // note movements. Rows marked other than E or S add to nothing. Example: with previous
        // stock 10, day 1 entering 5 and exiting 3, and day 2 exiting 2, day 1's last row shows 12
        // and day 2's shows 10.
        for (int i = 0; i < linhas.size(); ++i) {
            TLinhaP3& l = linhas[i];
            const bool ultimoProduto = i + 1 == linhas.size() || linhas[i + 1].Produto != l.Produto;
            const bool ultimoDia = ultimoProduto || linhas[i + 1].Data != l.Data;
            const bool interna = l.Producao == QLatin1String("P");
            if (l.EntradaSaida == QLatin1String("E")) {
                e += l.Quantidade;
                (interna ? eP : eN) += l.Quantidade;
            } else if (l.EntradaSaida == QLatin1String("S")) {
                s += l.Quantidade;
                (interna ? sP : sN) += l.Quantidade;
            }
            // Only the last row of each day gets the stock, and also the X mark when marca is set.
            // Other rows keep a default stock and a blank flag.
            if (ultimoDia) {
                if (marca)
                    l.Flag = QStringLiteral("X");
                l.Estoque = l.EstoqueAnterior + e - s;
            }
            // Sub 0 to 3 hold internal entries, internal exits, note entries and note exits. Sub 4
            // and 5 hold total entries and exits, and 6 to 8 the net of internal, note and total.
            // The totals then reset for the next product.
            if (ultimoProduto) {
                l.Sub[0] = eP;
                l.Sub[1] = sP;
                l.Sub[2] = eN;
                l.Sub[3] = sN;
                l.Sub[4] = eN + eP;
                l.Sub[5] = sN + sP;
                l.Sub[6] = eP - sP;
                l.Sub[7] = eN - sN;
                l.Sub[8] = l.Sub[4] - l.Sub[5];
                e = s = eP = sP = eN = sN = TKxDecimal();
            }
            KxWaitStep();
        }
    }

    TKxClientDataSet* p3 = m_p3.get();
    p3->DisableControls();
    try {
        p3->EmptyDataSet();
        // This order must match the Sub indices filled above.
        static const char* const subtotais[] = {"subtot_movint_E", "subtot_movint_S", "subtot_nf_E",
                                                "subtot_nf_S", "subtot_entrada_T", "subtot_saida_T",
                                                "estoque_movint_f", "estoque_nf_f", "subtot_movint_T"};
        for (const TLinhaP3& l : std::as_const(linhas)) {
            p3->Append();
            p3->FieldByName(QStringLiteral("pk_grupoinventario"))->SetAsString(l.Grupo);
            p3->FieldByName(QStringLiteral("grupoinventario"))->SetAsString(NomeGrupo(l.Grupo));
            p3->FieldByName(QStringLiteral("pk_produto"))->SetAsString(l.Produto);
            p3->FieldByName(QStringLiteral("descricao_produto"))->SetAsString(l.Descricao);
            p3->FieldByName(QStringLiteral("unidade_estoque"))->SetAsString(l.Unidade);
            p3->FieldByName(QStringLiteral("classificacao_fiscal"))->SetAsString(l.Classificacao);
            p3->FieldByName(QStringLiteral("estoque_anterior"))->SetAsBCD(l.EstoqueAnterior);
            p3->FieldByName(QStringLiteral("especie"))->SetAsString(l.Especie);
            p3->FieldByName(QStringLiteral("numero"))->SetAsString(l.Numero);
            p3->FieldByName(QStringLiteral("data"))->SetAsDate(l.Data);
            // An empty series, an empty flag and the contabil column are written as a single
            // space. dia is the day of the month of the movement date.
            p3->FieldByName(QStringLiteral("serie"))->SetAsString(l.Serie.isEmpty() ? QStringLiteral(" ") : l.Serie);
            p3->FieldByName(QStringLiteral("lancamento"))->SetAsInteger(l.Lancamento);
            p3->FieldByName(QStringLiteral("dia"))->SetAsInteger(l.Data.day());
            p3->FieldByName(QStringLiteral("contabil"))->SetAsString(QStringLiteral(" "));
            p3->FieldByName(QStringLiteral("fiscal"))->SetAsString(l.Fiscal);
            p3->FieldByName(QStringLiteral("entrada_saida"))->SetAsString(l.EntradaSaida);
            p3->FieldByName(QStringLiteral("codigo"))->SetAsInteger(l.Codigo);
            p3->FieldByName(QStringLiteral("quantidade"))->SetAsBCD(l.Quantidade);
            p3->FieldByName(QStringLiteral("valor"))->SetAsBCD(l.Valor);
            p3->FieldByName(QStringLiteral("ipi"))->SetAsBCD(l.Ipi);
            p3->FieldByName(QStringLiteral("flag"))->SetAsString(l.Flag.isEmpty() ? QStringLiteral(" ") : l.Flag);
            p3->FieldByName(QStringLiteral("producao"))->SetAsString(l.Producao);
            p3->FieldByName(QStringLiteral("estoque"))->SetAsBCD(l.Estoque);
            p3->FieldByName(QStringLiteral("observacao"))->SetAsString(l.Observacao);
            for (int k = 0; k < 9; ++k)
                p3->FieldByName(QString::fromLatin1(subtotais[k]))->SetAsBCD(l.Sub[k]);
            p3->Post();
        }
        // As in P7, controls come back on after an error before it is rethrown, and the cursor
        // starts at the first row.
        p3->First();
    } catch (...) {
        p3->EnableControls();
        throw;
    }
    p3->EnableControls();
}
