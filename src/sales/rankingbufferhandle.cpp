/*
 * Loads a ranking statement into an in-memory dataset of its own, labels its columns, can merge
 * client rows that share a tax-number root, then sorts and numbers positions within groups. Rows
 * beyond the requested count are dropped. Each report method runs the same sequence with controls
 * suspended: Executa, Rotula, optionally ConsolidaCNPJ, then Ranqueia. Ranqueia sorts before
 * numbering because numbering needs each group's rows adjacent and in value order. Key functions
 * turn the current row into a group key. The wait-box callbacks in the static Espera are optional,
 * and each is called only when set.
 */
#include "rankingbufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxvalues.h"
#include "rankingdao.h"
#include "sqlcomando.h"

#include <QHash>
#include <QVector>

#include <algorithm>

// Shared by every instance. A caller sets Mostra, Passo and Esconde to show progress, and any left
// unset is skipped.
TRankingBufferHandle::TEspera TRankingBufferHandle::Espera;

namespace {

// Display format given to VALOR, QUANTIDADE and the last-purchase column.
const QString kFormatoValor = QStringLiteral("##,###,###.00");

// Shows the wait box for the life of the object, whatever happens.
class TCaixaEspera final {
public:
    // Executa passes 0 as the maximum while the statement opens, since no steps are counted there.
    TCaixaEspera(const QString& texto, int maximo)
    {
        if (TRankingBufferHandle::Espera.Mostra)
            TRankingBufferHandle::Espera.Mostra(texto, maximo);
    }
    ~TCaixaEspera()
    {
        if (TRankingBufferHandle::Espera.Esconde)
            TRankingBufferHandle::Espera.Esconde();
    }
    // Advances the box by one step. ConsolidaCNPJ calls it per merged row and NumeraPosicoes per
    // numbered row.
    static void Passo()
    {
        if (TRankingBufferHandle::Espera.Passo)
            TRankingBufferHandle::Espera.Passo();
    }
};

// Disables the dataset's linked controls while alive and re-enables them on destruction. A report
// method that throws therefore still leaves them enabled.
class TControlesSuspensos final {
public:
    explicit TControlesSuspensos(TKxDataSet* dados) : m_dados(dados) { m_dados->DisableControls(); }
    ~TControlesSuspensos() { m_dados->EnableControls(); }

private:
    TKxDataSet* m_dados;
};

// The trimmed text of a field, or empty when the dataset has no such field, so a key built from it
// still works on reports without that column.
QString Texto(TKxDataSet* dados, const char* campo)
{
    const TKxField* field = dados->FindField(QLatin1String(campo));
    return field ? field->AsString().trimmed() : QString();
}

// The 8-digit root of a company tax number (14 digits); a person's number or
// a blank has no root to share, so the row is keyed by itself.
QString RaizCNPJ(TKxDataSet* dados)
{
    // Example: "12345678000199" gives "12345678". An 11-character number gives "#" plus the
    // bookmark, e.g. "#42", a key that is unique to the row.
    const QString cnpj = Texto(dados, "CPF");
    if (cnpj.size() == 14)
        return cnpj.left(8);
    return QStringLiteral("#") + QString::number(dados->GetBookmark());
}

using TLinha = QVector<QVariant>;

} // namespace

// The dataset starts empty; Executa rebuilds its structure on every load.
TRankingBufferHandle::TRankingBufferHandle() : m_dados(std::make_unique<TKxDataSet>())
{
    m_dados->Name = QStringLiteral("Dados");
}

TRankingBufferHandle::~TRankingBufferHandle() = default;

// Fourteen titles indexed from 0. For example, tipo 1 gives the consolidated-CNPJ seller ranking,
// while tipo 14 or -1 returns the current title unchanged.
QString TRankingBufferHandle::TituloRelatorio(int tipo, const QString& atual)
{
    static const char* const titulos[] = {
        "Ranking de Faturamento R$ Clientes X Representante",
        "Ranking de Fat. R$ (CNPJ Consolidado) X Representante",
        "Ranking de Faturamento R$ por Produto X Clientes",
        "Ranking de Faturamento R$ por Personagem X Clientes",
        "Ranking de Fat. Repres. em R$ por Personagem",
        "Ranking de Fat. Geral por Personagem",
        "Ranking de Fat. Geral por Produto em R$ e Quant.",
        "Ranking de Fat. Geral por Ramo de Atividade em R$",
        "Ranking de Fat. Repres. por Ramo de Atividade em R$",
        "Ranking de Fat. Geral por Cliente R$ CNPJ Consolidado",
        "Ranking de Fat. R$ por Repres. por Cidade",
        "Ranking de Fat. por Repres. X Cidade X Clientes",
        "Listagem de Cliente por Representante",
        "Relatório de Faturamento por Produto X Cliente",
    };
    if (tipo < 0 || tipo >= int(std::size(titulos)))
        return atual;
    return QString::fromUtf8(titulos[tipo]);
}

// Groups positions per seller, so each seller's rows are numbered from 1º.
QString TRankingBufferHandle::ChaveVendedor(TKxDataSet* dados)
{
    return Texto(dados, "CODVEND");
}

// The '|' keeps codes apart: seller 1 with client 23 gives "1|23", which differs from "12|3".
QString TRankingBufferHandle::ChaveVendedorCliente(TKxDataSet* dados)
{
    return Texto(dados, "CODVEND") + QLatin1Char('|') + Texto(dados, "CODCLI");
}

// The same empty key for every row makes the whole list one group. Positions then run across all
// rows, and the limit applies to the total.
QString TRankingBufferHandle::ChaveVazia(TKxDataSet*)
{
    return QString();
}

// Consolidation per seller: clients of one seller with the same root merge, but those of different
// sellers do not.
QString TRankingBufferHandle::ChaveVendedorCNPJ(TKxDataSet* dados)
{
    return Texto(dados, "CODVEND") + QLatin1Char('|') + RaizCNPJ(dados);
}

QString TRankingBufferHandle::ChaveCNPJ(TKxDataSet* dados)
{
    return RaizCNPJ(dados);
}

// Replaces the buffer's content with the statement's result. Closing and clearing the index come
// first because the field definitions are rebuilt below.
void TRankingBufferHandle::Executa(const TSqlComando& comando)
{
    TKxDataSet* dados = m_dados.get();
    dados->Close();
    dados->SetIndexFieldNames(QString());
    std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery();
    {
        // The box lives only for the open and hides when the block ends, even if Open throws.
        TCaixaEspera espera(QStringLiteral("Aguarde... Carregando"), 0);
        consulta->Open();
    }
    // The rows go into a table of our own: the position takes more than the
    // statement's four characters once a list passes the 999th row.
    QVector<TKxFieldDef> defs = consulta->FieldDefs();
    // Required is cleared so that copied rows with nulls can post, and later edits of positions
    // and sums are not refused.
    for (TKxFieldDef& def : defs) {
        def.Required = false;
        if (def.Name.compare(QLatin1String("POSICAO"), Qt::CaseInsensitive) == 0)
            def.Size = qMax(def.Size, 8);
    }
    dados->FieldDefs() = defs;
    dados->CreateDataSet();
    const int campos = dados->FieldCount();
    // Source fields are fetched once. Copying goes by position, which holds because the
    // definitions were copied in the same order.
    QVector<TKxField*> origem(campos);
    for (int i = 0; i < campos; ++i)
        origem[i] = consulta->Fields(i);
    for (consulta->First(); !consulta->Eof(); consulta->Next()) {
        dados->Append();
        for (int i = 0; i < campos; ++i)
            dados->Fields(i)->SetValue(origem[i]->Value());
        dados->Post();
    }
    // Leaves the cursor on the first row for the steps that follow.
    dados->First();
}

// Fields the statement does not return are skipped, so one label list can serve statements with
// fewer columns. A hidden field keeps its data and still takes part in keys and sorting. A numeric
// field takes the mask as its display format; any other field takes it as an edit mask.
void TRankingBufferHandle::Rotula(const QVector<TRotulo>& rotulos)
{
    for (const TRotulo& rotulo : rotulos) {
        TKxField* campo = m_dados->FindField(QLatin1String(rotulo.Campo));
        if (!campo)
            continue;
        campo->DisplayLabel = rotulo.Titulo;
        campo->Visible = !rotulo.Oculto;
        if (!rotulo.Mascara.isEmpty()) {
            if (campo->IsNumeric())
                campo->DisplayFormat = rotulo.Mascara;
            else
                campo->EditMask = rotulo.Mascara;
        }
    }
}

// Sorts the rows by the named fields in turn, each ascending except VALOR, which is descending.
// For example, {NomeVendedor, CodVend, Valor} groups by seller name, then by code, with the
// highest value first within each. The rows are copied out, sorted with stable_sort so that ties
// keep their load order, and written back after emptying the dataset. Every name must be a field
// of the data.
void TRankingBufferHandle::OrdenaDescPorValor(const QStringList& campos)
{
    TKxDataSet* dados = m_dados.get();
    struct TChaveOrdem {
        int Campo;
        bool Descendente;
    };
    QVector<TChaveOrdem> ordem;
    for (const QString& nome : campos)
        ordem.append({dados->FieldByName(nome)->Index(), nome.compare(QLatin1String("VALOR"), Qt::CaseInsensitive) == 0});

    const int total = dados->RecordCount();
    const int campoCount = dados->FieldCount();
    QVector<TLinha> linhas(total, TLinha(campoCount));
    for (int r = 0; r < total; ++r)
        for (int f = 0; f < campoCount; ++f)
            linhas[r][f] = dados->ValueAt(r, f);
    // The first key that differs decides. Rows equal on all keys return false, as a strict
    // ordering requires.
    std::stable_sort(linhas.begin(), linhas.end(), [&ordem](const TLinha& a, const TLinha& b) {
        for (const TChaveOrdem& chave : ordem) {
            const int c = KxCompareValues(a.at(chave.Campo), b.at(chave.Campo));
            if (c != 0)
                return chave.Descendente ? c > 0 : c < 0;
        }
        return false;
    });
    // The index is cleared so the rows stay in the order they are appended.
    dados->SetIndexFieldNames(QString());
    dados->EmptyDataSet();
    for (const TLinha& linha : std::as_const(linhas)) {
        dados->Append();
        for (int f = 0; f < campoCount; ++f)
            dados->Fields(f)->SetValue(linha.at(f));
        dados->Post();
    }
    dados->First();
}

// Merges rows with the same key into the first of them. The index on camposOrdem makes equal keys
// adjacent; the VALOR of every later row is summed into that head row, and the later rows are
// deleted. Example: rows of 100, 30 and 20 for one root become a single row of 150. Only VALOR is
// summed; every other field keeps the head row's value.
void TRankingBufferHandle::ConsolidaCNPJ(const QString& camposOrdem, const TChave& chave)
{
    TKxDataSet* dados = m_dados.get();
    TCaixaEspera espera(QStringLiteral("Aguarde... Consolidando CNPJ"), dados->RecordCount());
    dados->SetIndexFields(camposOrdem);
    TKxField* valor = dados->FieldByName(QStringLiteral("VALOR"));
    // The first row's key is compared against this starting text; when they differ, the first row
    // becomes a head.
    QString atual = QStringLiteral("%#$@)9");
    // The heads and the rows merged into them are found first; the deletes
    // come after, so that no key is read from a row that moved.
    QVector<TKxBookmark> cabecas;
    // Sums are kept apart and added to each head's own VALOR at the end, so each head is edited
    // only once.
    QHash<TKxBookmark, TKxDecimal> somas;
    QVector<TKxBookmark> apagar;
    TKxBookmark cabeca = 0;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const QString chaveLinha = chave(dados);
        // A new key starts a run. The row that starts it is kept and receives the values of the
        // others.
        if (chaveLinha != atual) {
            atual = chaveLinha;
            cabeca = dados->GetBookmark();
            continue;
        }
        // A head is listed once, on its first merged row; heads with no merged rows are never
        // edited.
        if (!somas.contains(cabeca))
            cabecas << cabeca;
        somas[cabeca] += valor->AsBCD();
        apagar << dados->GetBookmark();
        TCaixaEspera::Passo();
    }
    for (TKxBookmark marca : std::as_const(apagar)) {
        dados->GotoBookmark(marca);
        dados->Delete();
    }
    for (TKxBookmark marca : std::as_const(cabecas)) {
        dados->GotoBookmark(marca);
        dados->Edit();
        // The head's own value plus the sum of the rows merged into it.
        valor->SetAsBCD(valor->AsBCD() + somas.value(marca));
        dados->Post();
    }
    dados->First();
}

// Numbers rows within runs of equal key, writing "1º", "2º" and so on into POSICAO when that field
// exists. With posicoes above 0, every row past that count in its run is deleted; 0 or less keeps
// all rows. Example: with posicoes 3, a seller with five rows keeps 1º to 3º and loses the other
// two.
void TRankingBufferHandle::NumeraPosicoes(int posicoes, const TChave& chave)
{
    TKxDataSet* dados = m_dados.get();
    for (const char* nome : {"VALOR", "QUANTIDADE"})
        if (TKxField* campo = dados->FindField(QLatin1String(nome)))
            campo->DisplayFormat = kFormatoValor;
    TKxField* posicao = dados->FindField(QStringLiteral("POSICAO"));
    if (posicao)
        posicao->DisplayLabel = QStringLiteral("Posição");

    TCaixaEspera espera(QStringLiteral("Aguarde... Processando"), dados->RecordCount());
    // The first row's key is compared against this starting text, and a differing key resets the
    // counter.
    QString atual = QStringLiteral("X*ys8*");
    int contador = 0;
    dados->First();
    while (!dados->Eof()) {
        const QString chaveLinha = chave(dados);
        if (chaveLinha != atual) {
            atual = chaveLinha;
            contador = 0;
        }
        ++contador;
        // The loop continues without Next, taking the row the cursor lands on after the delete.
        if (posicoes > 0 && contador > posicoes) {
            // Deleting the last row ends the loop here instead of relying on Eof afterwards.
            const bool ultima = dados->RecNo() == dados->RecordCount();
            dados->Delete();
            if (ultima)
                break;
            continue;
        }
        if (posicao) {
            dados->Edit();
            posicao->SetAsString(QString::number(contador) + QStringLiteral("º"));
            dados->Post();
        }
        TCaixaEspera::Passo();
        dados->Next();
    }
    dados->First();
}

// Sorting must come first, because NumeraPosicoes counts runs of equal key in the current row
// order.
void TRankingBufferHandle::Ranqueia(const QStringList& ordem, int posicoes, const TChave& chave)
{
    OrdenaDescPorValor(ordem);
    NumeraPosicoes(posicoes, chave);
}

namespace {

// Seller name, seller code, then value descending; the client variant adds the client code before
// value, and the last orders by value alone.
const QStringList kOrdemVendedor = {QStringLiteral("NomeVendedor"), QStringLiteral("CodVend"), QStringLiteral("Valor")};
const QStringList kOrdemVendedorCliente = {QStringLiteral("NomeVendedor"), QStringLiteral("CodVend"),
                                           QStringLiteral("CodCli"), QStringLiteral("Valor")};
const QStringList kOrdemValor = {QStringLiteral("Valor")};

} // namespace

void TRankingBufferHandle::RankingClienteRepresentante(const QString& empresas, const QString& linhas,
                                                       const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                       int posicoes, bool consolidar)
{
    TControlesSuspensos suspensos(m_dados.get());
    // Rotula runs after Executa because it works on the fields that Executa creates.
    Executa(TRankingDAO::SqlClienteRepresentante(empresas, linhas, dataInicial, dataFinal, vendedor));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Representante"), true},
            {"NOMECLIENTE", QStringLiteral("Cliente")},
            {"CPF", QStringLiteral("CPF"), true},
            {"VALOR", QStringLiteral("Valor Total")},
            {"PK_CLIFOR", QStringLiteral("Cód.Cli")}});
    // With consolidar set, each seller's clients that share a tax-number root merge before
    // ranking; positions then count per seller.
    if (consolidar)
        ConsolidaCNPJ(QStringLiteral("CodVend,CPF"), &ChaveVendedorCNPJ);
    Ranqueia(kOrdemVendedor, posicoes, &ChaveVendedor);
}

void TRankingBufferHandle::RankingProdutoCliente(const QString& empresas, const QString& linhas,
                                                 const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                 int cliente, const QString& produto, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlProdutoCliente(empresas, linhas, dataInicial, dataFinal, vendedor, cliente, produto));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Representante"), true},
            {"CODCLI", QStringLiteral("Cód.Cli"), true},
            {"NOMECLIENTE", QStringLiteral("Cliente"), true},
            {"FK_PRODUTO", QStringLiteral("Cód.Prod.")},
            {"DESCRICAO", QStringLiteral("Descrição")},
            {"QUANTIDADE", QStringLiteral("Quantidade")},
            {"VALOR", QStringLiteral("Valor")}});
    // Positions restart for each seller and client pair, so posicoes limits the rows kept per
    // client.
    Ranqueia(kOrdemVendedorCliente, posicoes, &ChaveVendedorCliente);
}

void TRankingBufferHandle::RankingPersonagemCliente(const QString& empresas, const QString& linhas,
                                                    const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                    int cliente, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlPersonagemCliente(empresas, linhas, dataInicial, dataFinal, vendedor, cliente));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Representante"), true},
            {"CODCLI", QStringLiteral("Cód.Cli"), true},
            {"NOMECLIENTE", QStringLiteral("Cliente"), true},
            {"DESCRICAO", QStringLiteral("Descrição")},
            {"QUANTIDADE", QStringLiteral("Quantidade")},
            {"VALOR", QStringLiteral("Valor")}});
    Ranqueia(kOrdemVendedorCliente, posicoes, &ChaveVendedorCliente);
}

void TRankingBufferHandle::RankingRepresentantePersonagem(const QString& empresas, const QString& linhas,
                                                          const QDate& dataInicial, const QDate& dataFinal,
                                                          int vendedor, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlRepresentantePersonagem(empresas, linhas, dataInicial, dataFinal, vendedor));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Representante"), true},
            {"DESCRICAO", QStringLiteral("Descrição")},
            {"QUANTIDADE", QStringLiteral("Quantidade")},
            {"VALOR", QStringLiteral("Valor")}});
    Ranqueia(kOrdemVendedor, posicoes, &ChaveVendedor);
}

void TRankingBufferHandle::RankingGeralPersonagem(const QString& empresas, const QString& linhas,
                                                  const QDate& dataInicial, const QDate& dataFinal, int personagem,
                                                  int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlGeralPersonagem(empresas, linhas, dataInicial, dataFinal, personagem));
    Rotula({{"DESCRICAO", QStringLiteral("Descrição")}, {"VALOR", QStringLiteral("Valor")}});
    // No grouping here: the highest values across the whole list take the first positions.
    Ranqueia(kOrdemValor, posicoes, &ChaveVazia);
}

void TRankingBufferHandle::RankingGeralProduto(const QString& empresas, const QString& linhas,
                                               const QDate& dataInicial, const QDate& dataFinal,
                                               const QString& produto, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlGeralProduto(empresas, linhas, dataInicial, dataFinal, produto));
    Rotula({{"FK_PRODUTO", QStringLiteral("Cód.Prod.")},
            {"DESCRICAO", QStringLiteral("Descrição")},
            {"VALOR", QStringLiteral("Valor")}});
    Ranqueia(kOrdemValor, posicoes, &ChaveVazia);
}

void TRankingBufferHandle::RankingGeralRamoAtividade(const QString& empresas, const QString& linhas,
                                                     const QDate& dataInicial, const QDate& dataFinal,
                                                     int ramoAtividade, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlGeralRamoAtividade(empresas, linhas, dataInicial, dataFinal, ramoAtividade));
    Rotula({{"DESCRICAO", QStringLiteral("Ramo de Atividade")}, {"VALOR", QStringLiteral("Valor")}});
    Ranqueia(kOrdemValor, posicoes, &ChaveVazia);
}

void TRankingBufferHandle::RankingRepresentanteRamoAtividade(const QString& empresas, const QString& linhas,
                                                             const QDate& dataInicial, const QDate& dataFinal,
                                                             int vendedor, int ramoAtividade, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlRepresentanteRamoAtividade(empresas, linhas, dataInicial, dataFinal, vendedor,
                                                       ramoAtividade));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Representante"), true},
            {"DESCRICAO", QStringLiteral("Ramo de Atividade")},
            {"VALOR", QStringLiteral("Valor")}});
    Ranqueia(kOrdemVendedor, posicoes, &ChaveVendedor);
}

void TRankingBufferHandle::RankingGeralCliente(const QString& empresas, const QString& linhas,
                                               const QDate& dataInicial, const QDate& dataFinal, int posicoes,
                                               bool consolidar)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlGeralCliente(empresas, linhas, dataInicial, dataFinal));
    Rotula({{"NOMECLIENTE", QStringLiteral("Nome do Cliente")},
            {"VALOR", QStringLiteral("Valor")},
            {"CPF", QStringLiteral("CPF"), true}});
    // Merges by root alone, across all clients of the list, before the overall ranking.
    if (consolidar)
        ConsolidaCNPJ(QStringLiteral("CPF"), &ChaveCNPJ);
    Ranqueia(kOrdemValor, posicoes, &ChaveVazia);
}

void TRankingBufferHandle::RankingRepresentanteCidade(const QString& empresas, const QString& linhas,
                                                      const QDate& dataInicial, const QDate& dataFinal, int vendedor,
                                                      const QString& uf, int municipio, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlRepresentanteCidade(empresas, linhas, dataInicial, dataFinal, vendedor, uf, municipio));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Nome de Vendedor"), true},
            {"MUNICIPIO", QStringLiteral("Municipio")},
            {"FK_UF", QStringLiteral("Estado")},
            {"VALOR", QStringLiteral("Valor")}});
    Ranqueia(kOrdemVendedor, posicoes, &ChaveVendedor);
}

void TRankingBufferHandle::RankingRepresentanteCidadeCliente(const QString& empresas, const QString& linhas,
                                                             const QDate& dataInicial, const QDate& dataFinal,
                                                             int vendedor, int cliente, const QString& uf,
                                                             int municipio, int posicoes)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlRepresentanteCidadeCliente(empresas, linhas, dataInicial, dataFinal, vendedor, cliente,
                                                       uf, municipio));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Nome de Vendedor"), true},
            {"MUNICIPIO", QStringLiteral("Municipio"), true},
            {"FK_UF", QStringLiteral("Estado"), true},
            {"NOMECLIENTE", QStringLiteral("Cliente")},
            {"VALOR", QStringLiteral("Valor")}});
    // Sorted by seller, state and city, but numbered with the empty key, so positions run through
    // the whole list rather than restarting per seller or city.
    Ranqueia({QStringLiteral("NomeVendedor"), QStringLiteral("CodVend"), QStringLiteral("fk_uf"),
              QStringLiteral("municipio"), QStringLiteral("Valor")},
             posicoes, &ChaveVazia);
}

namespace {

// Edit mask for the CPF column, which these listings label CNPJ.
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;0;");

} // namespace

// A listing without positions: the rows are only ordered by an index on seller name, then client
// name.
void TRankingBufferHandle::ListagemClientes(const QString& empresas, const QString& linhas, const QDate& dataInicial,
                                            const QDate& dataFinal, int vendedor, const QString& uf, int municipio)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlListagemClientes(empresas, linhas, dataInicial, dataFinal, vendedor, uf, municipio));
    Rotula({{"CODVEND", QStringLiteral("Cód.Vend."), true},
            {"NOMEVENDEDOR", QStringLiteral("Nome de Vendedor"), true},
            {"CODCLI", QStringLiteral("Cód.Cli.")},
            {"NOMECLIENTE", QStringLiteral("Razão Social")},
            {"CPF", QStringLiteral("CNPJ"), true, kMascaraCnpj},
            {"ENDERECO", QStringLiteral("Endereço")},
            {"MUNICIPIO", QStringLiteral("Cidade")},
            {"FK_UF", QStringLiteral("Estado")},
            {"CEP", QStringLiteral("CEP"), false, QStringLiteral("99999-999;0;")},
            {"FONE", QStringLiteral("Fone"), false, QStringLiteral("(99) 9999-9999999;0;")},
            {"RAMOATIVIDADE", QStringLiteral("Atividade")},
            {"ULTCOMPRA", QStringLiteral("Última Compra"), false, kFormatoValor},
            {"DTEMISSAO", QStringLiteral("Dt.Ult.Compra")}});
    m_dados->SetIndexFields(QStringLiteral("NomeVendedor;NomeCliente"));
    m_dados->First();
}

// A listing without positions, ordered by product, then client name. The product columns are
// loaded but hidden.
void TRankingBufferHandle::ProdutoXCliente(const QString& empresas, const QDate& dataInicial, const QDate& dataFinal,
                                           const QString& produto, const QString& uf, int municipio)
{
    TControlesSuspensos suspensos(m_dados.get());
    Executa(TRankingDAO::SqlProdutoXCliente(empresas, dataInicial, dataFinal, produto, uf, municipio));
    Rotula({{"CODCLI", QStringLiteral("Cód.Cli.")},
            {"NOMECLIENTE", QStringLiteral("Razão Social")},
            {"CPF", QStringLiteral("CNPJ"), true, kMascaraCnpj},
            {"ENDERECO", QStringLiteral("Endereço")},
            {"MUNICIPIO", QStringLiteral("Cidade")},
            {"FK_UF", QStringLiteral("Estado")},
            {"CEP", QStringLiteral("CEP"), false, QStringLiteral("99999-999;0;")},
            {"FONE", QStringLiteral("Fone"), false, QStringLiteral("(99) 9999-9999999;0;")},
            {"PK_PRODUTO", QStringLiteral("PK_PRODUTO"), true},
            {"DESCRICAO", QStringLiteral("DESCRICAO"), true}});
    m_dados->SetIndexFields(QStringLiteral("pk_produto;NomeCliente"));
    m_dados->First();
}
