/*
 * Holds the product register's rules that need no screen, as static members of TManProdutoRegras,
 * with small helpers in manprodutoregras that read and write dataset fields by column name.
 * ValidaProduto walks the row's checks in a fixed order and stops at the first TFalhaProduto. Some
 * empty fields are filled from others along the way, so later checks see the filled values. The
 * other members stand alone: kxsql and RecordExistsByValues lookups for codes, filters, structure
 * cycles and default stock places, TKxDecimal arithmetic for quantities and costs, and path and
 * content checks for pictures.
 */
#include "manprodutoregras.h"

#include "leitorplanilha.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace manprodutoregras {

// A missing column and a NULL value both read as empty, and the value is trimmed, so a field of
// blanks also counts as empty.
QString Texto(TKxClientDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FindField(QString::fromLatin1(campo));
    return field && !field->IsNull() ? field->AsString().trimmed() : QString();
}

// An integer key shows "0" when empty: both count as blank.
bool ChaveVazia(TKxClientDataSet* dataSet, const char* campo)
{
    const QString valor = Texto(dataSet, campo);
    return valor.isEmpty() || valor == QLatin1String("0");
}

// Writes only when the column exists; otherwise the dataset is left as it is, with no error.
void Preenche(TKxClientDataSet* dataSet, const char* campo, const QString& valor)
{
    if (TKxField* field = dataSet->FindField(QString::fromLatin1(campo)))
        field->SetAsString(valor);
}

// The message uses the trimmed caption, so " Grupo de Produto" reads "O campo Grupo de Produto não
// pode estar em branco!", while Caption keeps the caption as passed.
TFalhaProduto EmBranco(const char* regra, const char* campo, TAbaProduto aba, const QString& caption)
{
    TFalhaProduto falha;
    falha.Regra = QString::fromLatin1(regra);
    falha.Campo = QString::fromLatin1(campo);
    falha.Aba = aba;
    falha.CampoEmBranco = true;
    falha.Caption = caption;
    falha.Texto = QStringLiteral("O campo ") + caption.trimmed() + QStringLiteral(" não pode estar em branco!");
    return falha;
}

// CampoEmBranco stays false and Caption stays empty, so Texto alone carries the message.
TFalhaProduto Recusa(const char* regra, const char* campo, TAbaProduto aba, const QString& texto)
{
    TFalhaProduto falha;
    falha.Regra = QString::fromLatin1(regra);
    falha.Campo = QString::fromLatin1(campo);
    falha.Aba = aba;
    falha.Texto = texto;
    return falha;
}

// Zero or negative counts as unset: Positivo(0, 1) is 1 and Positivo(2.5, 1) is 2.5, so an unset
// dimension does not zero out a product of measures.
TKxDecimal Positivo(const TKxDecimal& valor, const TKxDecimal& padrao)
{
    return valor > TKxDecimal() ? valor : padrao;
}

}  // namespace manprodutoregras

// Default-constructed, so it is empty until assigned, and calling it while empty throws
// std::bad_function_call.
TManProdutoRegras::TExportacao TManProdutoRegras::Exporta;

std::optional<TFalhaProduto> TManProdutoRegras::ValidaProduto(TKxConnection* connection, TKxClientDataSet* produto,
                                                              bool inserindo, const QString& grupoOriginal,
                                                              int empresa, QStringList* avisos, const QString& campo)
{
    using namespace manprodutoregras;
    // Every rule runs when campo is empty; otherwise only the block whose column matches, ignoring
    // case, so "descricaored" runs just the DESCRICAORED block.
    const auto roda = [&campo](const char* coluna) {
        return campo.isEmpty() || campo.compare(QLatin1String(coluna), Qt::CaseInsensitive) == 0;
    };
    // Read before any rule because the barcode and inventory-group queries need it even when campo
    // selects only their own column.
    const QString codigo = Texto(produto, "PK_PRODUTO");
    if (roda("PK_PRODUTO")) {
        if (codigo.isEmpty())
            return EmBranco("1", "PK_PRODUTO", TAbaProduto::Informacoes, QStringLiteral("Codigo"));
        // Only on insert: when editing, the row's own code would always be found.
        if (inserindo && RecordExistsByValues(connection, QStringLiteral("FATPRODUTO"), {QStringLiteral("PK_PRODUTO")},
                                              {codigo}))
            return Recusa("1a", "PK_PRODUTO", TAbaProduto::Informacoes,
                          QStringLiteral("O Codigo ") + codigo + QStringLiteral(" já existe!"));
    }
    if (roda("FK_CLASFISCAL") && ChaveVazia(produto, "FK_CLASFISCAL"))
        return EmBranco("2", "FK_CLASFISCAL", TAbaProduto::Fiscal, QStringLiteral("Classificação Fiscal"));
    if (roda("DESCRICAORED")) {
        const QString curta = Texto(produto, "DESCRICAORED");
        if (curta.isEmpty())
            return EmBranco("3", "DESCRICAORED", TAbaProduto::Informacoes, QStringLiteral("Descrição"));
        // The copy happens before rule 4, so when both are empty rule 3 refuses, and when only the
        // long one is empty it is filled and rule 4 passes; with campo "DESCRICAO" no copy is
        // made.
        if (Texto(produto, "DESCRICAO").isEmpty())
            Preenche(produto, "DESCRICAO", curta);
    }
    if (roda("DESCRICAO") && Texto(produto, "DESCRICAO").isEmpty())
        return EmBranco("4", "DESCRICAO", TAbaProduto::Informacoes, QStringLiteral("Descricao"));
    if (roda("PRODUTOSERVICO") && Texto(produto, "PRODUTOSERVICO").isEmpty())
        return EmBranco("5", "PRODUTOSERVICO", TAbaProduto::Nenhuma, QStringLiteral("Tipo"));
    // This check never refuses. It runs only on insert and only when a warning list is given, and
    // the query leaves out the product's own code.
    if (roda("CODIGOBARRA") && inserindo && avisos) {
        const QString barras = Texto(produto, "CODIGOBARRA");
        if (!barras.isEmpty()
            && !kxsql::Select(connection,
                              QStringLiteral("SELECT FIRST 1 1 FROM FATPRODUTO WHERE CODIGOBARRA = :B AND PK_PRODUTO <> :P"),
                              {{QStringLiteral("B"), barras}, {QStringLiteral("P"), codigo}})
                    .isEmpty())
            *avisos << QStringLiteral("Atencao!\rJá existe um outro produto com este codigo de barras");
    }
    if (roda("FK_UNIDADEESTOQUE")) {
        const QString estoque = Texto(produto, "FK_UNIDADEESTOQUE");
        if (estoque.isEmpty())
            return EmBranco("7", "FK_UNIDADEESTOQUE", TAbaProduto::Informacoes, QStringLiteral("Unidade Fisica de Estoque"));
        // These copies let rules 8 and 10 pass on a row where only the stock unit was filled in.
        if (Texto(produto, "FK_UNIDADECOMPRA").isEmpty())
            Preenche(produto, "FK_UNIDADECOMPRA", estoque);
        if (Texto(produto, "FK_UNIDADEVENDA").isEmpty())
            Preenche(produto, "FK_UNIDADEVENDA", estoque);
    }
    if (roda("FK_UNIDADECOMPRA") && Texto(produto, "FK_UNIDADECOMPRA").isEmpty())
        return EmBranco("8", "FK_UNIDADECOMPRA", TAbaProduto::Informacoes, QStringLiteral("Unidade Fisica de Compra"));
    if (roda("GRUPOINVENTARIO")) {
        const QString grupo = Texto(produto, "GRUPOINVENTARIO");
        if (grupo.isEmpty()) {
            // An empty group is refused only when the type is "P"; any other type may leave it
            // blank.
            if (Texto(produto, "PRODUTOSERVICO") == QLatin1String("P"))
                return EmBranco("9", "GRUPOINVENTARIO", TAbaProduto::Informacoes, QStringLiteral("Grupo inventário"));
        } else if (!inserindo && grupo != grupoOriginal.trimmed()) {
            const QVector<kxsql::TRow> linhas = kxsql::Select(
                connection,
                QStringLiteral("SELECT COUNT(1) FROM FATPRECOMEDIO WHERE FK_EMPRESAS = :E AND FK_PRODUTO = :P"),
                {{QStringLiteral("E"), empresa}, {QStringLiteral("P"), codigo}});
            if (!linhas.isEmpty() && kxsql::Key(linhas.first().value(0)) > 0) {
                // The old group, as passed and untrimmed, is written back before refusing, so the
                // row leaves with its original value.
                Preenche(produto, "GRUPOINVENTARIO", grupoOriginal);
                return Recusa("9", "GRUPOINVENTARIO", TAbaProduto::Informacoes,
                              QStringLiteral("Não e permitido mudar o grupo de inventário, ja houve Venda ou Compra "
                                             "deste produto."));
            }
        }
    }
    if (roda("FK_UNIDADEVENDA") && Texto(produto, "FK_UNIDADEVENDA").isEmpty())
        return EmBranco("10", "FK_UNIDADEVENDA", TAbaProduto::Informacoes, QStringLiteral("Unidade Fisica de Venda"));
    if (roda("FK_GRUPOPROD") && ChaveVazia(produto, "FK_GRUPOPROD"))
        return EmBranco("11", "FK_GRUPOPROD", TAbaProduto::Informacoes, QStringLiteral(" Grupo de Produto"));
    if (roda("FORMABAIXA") && Texto(produto, "FORMABAIXA").isEmpty())
        return EmBranco("12", "FORMABAIXA", TAbaProduto::Informacoes, QStringLiteral("Forma de Baixa"));
    if (roda("CST1DIGITO") && Texto(produto, "CST1DIGITO").isEmpty())
        return EmBranco("14", "CST1DIGITO", TAbaProduto::Fiscal, QStringLiteral("Origem Mercadoria"));
    return std::nullopt;
}

QString TManProdutoRegras::ProximoCodigo(TKxConnection* connection)
{
    // Grouping by DATACADASTRO and keeping the latest date, with NULL dates last, takes the
    // maximum among that day's codes only, not the whole table's.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        connection, QStringLiteral("SELECT FIRST 1 MAX(PK_PRODUTO) AS ULTCOD FROM FATPRODUTO "
                                   "GROUP BY DATACADASTRO ORDER BY DATACADASTRO DESC NULLS LAST"));
    if (linhas.isEmpty())
        return QString();
    bool ok = false;
    qint64 numero = kxsql::Text(linhas.first().value(0)).trimmed().toLongLong(&ok);
    // A non-numeric or negative greatest code answers empty.
    if (!ok || numero < 0)
        return QString();
    // The greatest code is taken as text ("99" beats "100"): the number after
    // it may already exist, so step on to the first free one.
    for (;;) {
        ++numero;
        const QString codigo = QString::number(numero);
        if (!RecordExistsByValues(connection, QStringLiteral("FATPRODUTO"), {QStringLiteral("PK_PRODUTO")}, {codigo}))
            return codigo;
    }
}

QStringList TManProdutoRegras::LegendasFiltros(TKxConnection* connection)
{
    QStringList legendas;
    // Ten defaults come first, so the list always has ten entries; kind 11 replaces index 0 and
    // kind 20 replaces index 9.
    for (int i = 1; i <= 10; ++i)
        legendas << QStringLiteral("Filtro") + QString::number(i);
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        connection, QStringLiteral("SELECT DESCRICAO, TIPO FROM ALLFILTRO WHERE CODIGO = '1' AND TIPO > 10 "
                                   "AND TIPO <= 20 ORDER BY TIPO"));
    for (const kxsql::TRow& linha : linhas) {
        const qint64 tipo = kxsql::Key(linha.value(1));
        // Testing the range again keeps tipo - 11 within 0 to 9 whatever the rows hold; if a kind
        // repeats, the later row's description wins.
        if (tipo > 10 && tipo <= 20)
            legendas[int(tipo - 11)] = kxsql::Text(linha.value(0));
    }
    return legendas;
}

std::optional<TKxDecimal> TManProdutoRegras::QuantidadePorMedidas(const TMedidas& componente, const TKxDecimal& pecas,
                                                                  const TMedidas& linha, bool* semMedidas)
{
    using namespace manprodutoregras;
    const TKxDecimal zero;
    const TKxDecimal um = TKxDecimal::FromInt(1);
    if (semMedidas)
        *semMedidas = false;
    // Weight comes first: 10 pieces over a net weight of 2.5 gives 4. With no pieces nothing is
    // computed and semMedidas stays false.
    if (componente.PesoLiquido > zero) {
        if (pecas > zero)
            return pecas.Dividido(componente.PesoLiquido, 3);
        return std::nullopt;
    }
    const TKxDecimal padrao = Positivo(componente.Comprimento, um) * Positivo(componente.Largura, um)
                              * Positivo(componente.Altura, um);
    const TKxDecimal medida = Positivo(linha.Comprimento, um) * Positivo(linha.Largura, um) * Positivo(linha.Altura, um);
    // A standard of exactly 1 means every component measure was unset or they multiply to 1, so
    // there is nothing to divide by; only this path sets semMedidas.
    if (padrao == um) {
        if (semMedidas)
            *semMedidas = true;
        return std::nullopt;
    }
    // For example, a 2×3×1 row over a 1×1×0.5 component gives 12, and 4 pieces make it 48. Zero or
    // negative pieces keep the ratio per unit.
    TKxDecimal quantidade = medida.Dividido(padrao, 3);
    if (pecas > zero && quantidade > zero)
        quantidade = (quantidade * pecas).Rescaled(3);
    return quantidade;
}

TKxDecimal TManProdutoRegras::CustoLinha(const TKxDecimal& custoMedio, const TKxDecimal& quantidade,
                                         const TKxDecimal& perda)
{
    // The loss is a percentage added on top: 10 × 3 = 30, and a loss of 5 gives 30 + 150/100 =
    // 31.5; a zero or negative loss adds nothing.
    TKxDecimal custo = custoMedio * quantidade;
    if (perda > TKxDecimal())
        custo = custo + (custo * perda).Dividido(TKxDecimal::FromInt(100), 6);
    return custo.Rescaled(4);
}

TKxDecimal TManProdutoRegras::CustoTotal(const QVector<TLinhaEstrutura>& linhas, bool usarCustoMedio,
                                         const std::function<TKxDecimal(const QString&)>& custoMedio)
{
    TKxDecimal total(0, 4);
    for (const TLinhaEstrutura& linha : linhas) {
        // With usarCustoMedio, the callback's average cost is multiplied by the row's quantity.
        // Otherwise CustoUnit is used as it stands, and the callback is never called.
        TKxDecimal custo = usarCustoMedio ? custoMedio(linha.Componente) * linha.Quantidade : linha.CustoUnit;
        if (linha.Perda > TKxDecimal())
            custo = custo + (custo * linha.Perda).Dividido(TKxDecimal::FromInt(100), 6);
        total += custo;
    }
    return total.Rescaled(4);
}

std::optional<QString> TManProdutoRegras::CicloEstrutura(TKxConnection* connection, const QString& produto,
                                                         const QStringList& componentes)
{
    const QString raiz = produto.trimmed();
    // Caches each product's stored children, so each FATARVOREPROD query runs at most once per
    // call, shared across all the components checked.
    QHash<QString, QStringList> filhos;
    const auto filhosDe = [&](const QString& pai) -> const QStringList& {
        auto it = filhos.find(pai);
        if (it == filhos.end()) {
            QStringList lista;
            for (const kxsql::TRow& linha : kxsql::Select(
                     connection, QStringLiteral("SELECT FK_PRODUTOFILHO FROM FATARVOREPROD WHERE FK_PRODUTO = :P"),
                     {{QStringLiteral("P"), pai}}))
                lista << kxsql::Text(linha.value(0)).trimmed();
            it = filhos.insert(pai, lista);
        }
        return it.value();
    };
    // Each component gets a depth-first walk of the stored structure below it; reaching the
    // trimmed product code means this component would close a loop.
    for (const QString& inicial : componentes) {
        const QString componente = inicial.trimmed();
        if (componente.isEmpty())
            continue;
        // The stored rows of the product itself are being replaced: only the
        // components given count for it, and they are what is being checked.
        QSet<QString> vistos;
        // vistos starts empty for each component, so shared sub-structures are walked again,
        // though the cache spares their queries. Within one walk, it stops loops that do not pass
        // through the product itself.
        QStringList pendentes{componente};
        while (!pendentes.isEmpty()) {
            const QString atual = pendentes.takeLast();
            if (atual == raiz)
                return QStringLiteral("-O componente ") + componente + QStringLiteral(" contém o próprio produto ") + raiz
                       + QStringLiteral(" na sua estrutura: a estrutura ficaria sem fim.");
            if (vistos.contains(atual))
                continue;
            vistos.insert(atual);
            for (const QString& filho : filhosDe(atual))
                pendentes << filho;
        }
    }
    return std::nullopt;
}

int TManProdutoRegras::ContaLocaisPadrao(const QVector<TLinhaLocalEstoque>& outrasLinhas, int empresa)
{
    int total = 0;
    for (const TLinhaLocalEstoque& linha : outrasLinhas)
        if (linha.Empresa == empresa && linha.Padrao)
            ++total;
    return total;
}

bool TManProdutoRegras::IncluiLocalPadrao(TKxConnection* connection, const QString& produto, int empresa)
{
    // Any stock-place row for the product, in any company, prevents the insert, not only a row in
    // empresa.
    const QVector<kxsql::TRow> existentes = kxsql::Select(
        connection, QStringLiteral("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto}});
    if (!existentes.isEmpty() && kxsql::Key(existentes.first().value(0)) > 0)
        return false;
    // The company's place with the lowest key is taken; a company with no places adds nothing and
    // answers false.
    const QVector<kxsql::TRow> locais = kxsql::Select(
        connection,
        QStringLiteral("SELECT FIRST 1 PK_LOCALESTOQUE FROM FATLOCALESTOQUE WHERE FK_EMPRESAS = :E ORDER BY PK_LOCALESTOQUE"),
        {{QStringLiteral("E"), empresa}});
    if (locais.isEmpty())
        return false;
    const qint64 chave = connection->NextID(QStringLiteral("FATPRODLOCALEST"), true);
    kxsql::Exec(connection,
                QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
                               "ESTOQUEDEFAULT, ATIVO) VALUES (:K, :P, :E, :L, '1', '1')"),
                {{QStringLiteral("K"), chave},
                 {QStringLiteral("P"), produto},
                 {QStringLiteral("E"), empresa},
                 {QStringLiteral("L"), kxsql::Key(locais.first().value(0))}});
    return true;
}

QString TManProdutoRegras::PastaImagens(const QString& diretorioConfigurado)
{
    // Keeps everything up to the last separator of either kind, so "C:\Dados\app.ini" gives
    // "C:\Dados\ProdutoImgs". With no separator, the answer is the relative name "ProdutoImgs".
    QString pasta = diretorioConfigurado.trimmed();
    const int corte = std::max(pasta.lastIndexOf(QLatin1Char('\\')), pasta.lastIndexOf(QLatin1Char('/')));
    pasta = corte >= 0 ? pasta.left(corte + 1) : QString();
    return pasta + QStringLiteral("ProdutoImgs");
}

QString TManProdutoRegras::ArquivoImagem(const QString& pasta, const QString& codigo, const QString& arquivoEscolhido)
{
    QString nome = codigo.trimmed();
    // Non-ASCII letters also become "_", so "Peça 1/2" becomes "Pe_a_1_2".
    for (QChar& c : nome)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    // A code of blanks trims to empty and is refused; a code made only of symbols is not, because
    // it becomes underscores.
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-Informe o código do produto antes da imagem."));
    QString extensao = QFileInfo(arquivoEscolhido).suffix();
    // Only ASCII letters and digits are kept, so a suffix "JP G" becomes "jpg" and cannot add a
    // dot or a separator.
    extensao.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    if (!extensao.isEmpty())
        nome += QLatin1Char('.') + extensao.toLower();
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(pasta));
    // Once cleaned, the target must start with base and a slash, and the rest may hold no further
    // slash, so it lies directly inside the folder.
    const QString alvo = QDir::cleanPath(base + QLatin1Char('/') + nome);
    if (!alvo.startsWith(base + QLatin1Char('/')) || alvo.mid(base.size() + 1).contains(QLatin1Char('/')))
        throw EKxError(QStringLiteral("-Nome de arquivo de imagem inválido: ") + nome);
    return alvo;
}

bool TManProdutoRegras::EhImagem(const QString& arquivo)
{
    static const QStringList extensoes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("bmp"), QStringLiteral("gif")};
    const QFileInfo info(arquivo);
    // Extension and content are checked separately: both must be on their lists, and they do not
    // have to name the same format. An unreadable or too-short file answers false.
    if (!info.isFile() || !extensoes.contains(info.suffix().toLower()))
        return false;
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cabecalho = file.read(8);
    return cabecalho.startsWith("\xFF\xD8\xFF") || cabecalho.startsWith("\x89PNG\r\n\x1A\n")
           || cabecalho.startsWith("GIF87a") || cabecalho.startsWith("GIF89a") || cabecalho.startsWith("BM");
}

QVector<QStringList> TManProdutoRegras::LePlanilha(const QString& arquivo)
{
    return TLeitorPlanilha(arquivo).Linhas();
}

QString TManProdutoRegras::LocalizaProdutoImportado(TKxConnection* connection, const QString& celula)
{
    const QString codigo = celula.trimmed();
    if (codigo.isEmpty())
        return QString();
    const auto existe = [connection](const QString& valor) {
        return RecordExistsByValues(connection, QStringLiteral("FATPRODUTO"), {QStringLiteral("PK_PRODUTO")}, {valor});
    };
    if (existe(codigo))
        return codigo;
    // Fallback for masked codes: "00.123-4" tries "001234". Leading zeros are kept, so it does not
    // match a stored "1234".
    QString digitos;
    for (const QChar c : codigo)
        if (c.isDigit())
            digitos += c;
    if (!digitos.isEmpty() && existe(digitos))
        return digitos;
    return QString();
}
