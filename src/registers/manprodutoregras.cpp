#include "manprodutoregras.h"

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
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <zlib.h>

namespace manprodutoregras {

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

void Preenche(TKxClientDataSet* dataSet, const char* campo, const QString& valor)
{
    if (TKxField* field = dataSet->FindField(QString::fromLatin1(campo)))
        field->SetAsString(valor);
}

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

TFalhaProduto Recusa(const char* regra, const char* campo, TAbaProduto aba, const QString& texto)
{
    TFalhaProduto falha;
    falha.Regra = QString::fromLatin1(regra);
    falha.Campo = QString::fromLatin1(campo);
    falha.Aba = aba;
    falha.Texto = texto;
    return falha;
}

TKxDecimal Positivo(const TKxDecimal& valor, const TKxDecimal& padrao)
{
    return valor > TKxDecimal() ? valor : padrao;
}

// --- a small zip reader: the parts of an .xlsx file

quint32 Le32(const QByteArray& dados, qint64 pos)
{
    if (pos < 0 || pos + 4 > dados.size())
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    const auto* p = reinterpret_cast<const uchar*>(dados.constData() + pos);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 Le16(const QByteArray& dados, qint64 pos)
{
    if (pos < 0 || pos + 2 > dados.size())
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    const auto* p = reinterpret_cast<const uchar*>(dados.constData() + pos);
    return quint16(p[0] | (p[1] << 8));
}

// Parts larger than this are not a structure sheet: refusing them keeps a
// crafted file from filling the memory.
constexpr qint64 kMaxParte = 64 * 1024 * 1024;

QByteArray Inflate(const QByteArray& comprimido, qint64 tamanho)
{
    if (tamanho < 0 || tamanho > kMaxParte)
        throw EKxError(QStringLiteral("-Arquivo de planilha grande demais."));
    QByteArray saida;
    saida.resize(int(tamanho));
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprimido.constData()));
    z.avail_in = uInt(comprimido.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int rc = inflate(&z, Z_FINISH);
    const qint64 escritos = qint64(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || escritos != tamanho)
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    return saida;
}

// The files of a zip archive by name, read from its central directory.
QHash<QString, QByteArray> LeZip(const QByteArray& dados)
{
    qint64 fim = -1;
    for (qint64 pos = dados.size() - 22; pos >= 0 && pos >= dados.size() - 22 - 65535; --pos) {
        if (Le32(dados, pos) == 0x06054b50u) {
            fim = pos;
            break;
        }
    }
    if (fim < 0)
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    const int entradas = Le16(dados, fim + 10);
    qint64 pos = Le32(dados, fim + 16);
    QHash<QString, QByteArray> arquivos;
    for (int i = 0; i < entradas; ++i) {
        if (Le32(dados, pos) != 0x02014b50u)
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const int metodo = Le16(dados, pos + 10);
        const qint64 comprimido = Le32(dados, pos + 20);
        const qint64 tamanho = Le32(dados, pos + 24);
        const int nome = Le16(dados, pos + 28);
        const int extra = Le16(dados, pos + 30);
        const int comentario = Le16(dados, pos + 32);
        const qint64 local = Le32(dados, pos + 42);
        if (pos + 46 + nome > dados.size())
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const QString nomeArquivo = QString::fromUtf8(dados.mid(pos + 46, nome));
        pos += 46 + nome + extra + comentario;
        if (Le32(dados, local) != 0x04034b50u)
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const qint64 inicio = local + 30 + Le16(dados, local + 26) + Le16(dados, local + 28);
        if (inicio + comprimido > dados.size())
            throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
        const QByteArray bruto = dados.mid(inicio, comprimido);
        if (metodo == 0)
            arquivos.insert(nomeArquivo, bruto);
        else if (metodo == 8)
            arquivos.insert(nomeArquivo, Inflate(bruto, tamanho));
    }
    return arquivos;
}

// "AB12" -> 27 (0-based column 27).
int ColunaDaReferencia(const QString& referencia)
{
    int coluna = 0;
    for (const QChar c : referencia) {
        if (!c.isLetter())
            break;
        coluna = coluna * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return coluna - 1;
}

QStringList TextosCompartilhados(const QByteArray& xml)
{
    QStringList textos;
    QXmlStreamReader leitor(xml);
    QString atual;
    bool dentro = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && leitor.name() == QLatin1String("si")) {
            dentro = true;
            atual.clear();
        } else if (leitor.isStartElement() && leitor.name() == QLatin1String("t") && dentro) {
            atual += leitor.readElementText();
        } else if (leitor.isEndElement() && leitor.name() == QLatin1String("si")) {
            dentro = false;
            textos << atual;
        }
    }
    return textos;
}

QString PrimeiraPlanilha(const QHash<QString, QByteArray>& arquivos)
{
    QString id;
    QXmlStreamReader workbook(arquivos.value(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd() && id.isEmpty()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute& a : workbook.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
    }
    QXmlStreamReader rels(arquivos.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd() && !id.isEmpty()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == id) {
            QString alvo = rels.attributes().value(QLatin1String("Target")).toString();
            alvo = alvo.startsWith(QLatin1Char('/')) ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
            if (arquivos.contains(alvo))
                return alvo;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QVector<QStringList> LeXlsx(const QByteArray& dados)
{
    const QHash<QString, QByteArray> arquivos = LeZip(dados);
    const QString planilha = PrimeiraPlanilha(arquivos);
    if (!arquivos.contains(planilha))
        throw EKxError(QStringLiteral("-A planilha não tem nenhuma folha."));
    const QStringList compartilhados = TextosCompartilhados(arquivos.value(QStringLiteral("xl/sharedStrings.xml")));
    QMap<int, QStringList> linhas;
    QXmlStreamReader leitor(arquivos.value(planilha));
    int linha = -1;
    int proximaLinha = 0;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (!leitor.isStartElement())
            continue;
        if (leitor.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = leitor.attributes().value(QLatin1String("r")).toInt(&ok);
            linha = ok && r > 0 ? r - 1 : proximaLinha;
            proximaLinha = linha + 1;
            linhas[linha];
        } else if (leitor.name() == QLatin1String("c") && linha >= 0) {
            const QString tipo = leitor.attributes().value(QLatin1String("t")).toString();
            int coluna = ColunaDaReferencia(leitor.attributes().value(QLatin1String("r")).toString());
            QString valor;
            while (!(leitor.isEndElement() && leitor.name() == QLatin1String("c")) && !leitor.atEnd()) {
                leitor.readNext();
                if (leitor.isStartElement() && (leitor.name() == QLatin1String("v") || leitor.name() == QLatin1String("t")))
                    valor += leitor.readElementText();
            }
            if (tipo == QLatin1String("s")) {
                bool ok = false;
                const int indice = valor.toInt(&ok);
                valor = ok ? compartilhados.value(indice) : QString();
            }
            QStringList& celulas = linhas[linha];
            if (coluna < 0)
                coluna = int(celulas.size());
            if (coluna > 16383)
                continue;
            while (celulas.size() <= coluna)
                celulas << QString();
            celulas[coluna] = valor;
        }
    }
    if (leitor.hasError())
        throw EKxError(QStringLiteral("-Arquivo de planilha inválido."));
    QVector<QStringList> resultado;
    for (auto it = linhas.cbegin(); it != linhas.cend(); ++it)
        resultado << it.value();
    return resultado;
}

QStringList LinhaCsv(const QString& linha, QChar separador)
{
    QStringList celulas;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else
                    aspas = false;
            } else
                atual += c;
        } else if (c == QLatin1Char('"'))
            aspas = true;
        else if (c == separador) {
            celulas << atual;
            atual.clear();
        } else
            atual += c;
    }
    celulas << atual;
    return celulas;
}

QVector<QStringList> LeCsv(const QByteArray& dados)
{
    QString texto = QString::fromUtf8(dados);
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QString::fromLatin1(dados);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    QVector<QStringList> resultado;
    for (const QString& linha : linhas) {
        if (linha.trimmed().isEmpty())
            continue;
        resultado << LinhaCsv(linha, linha.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(','));
    }
    return resultado;
}

}  // namespace manprodutoregras

TManProdutoRegras::TExportacao TManProdutoRegras::Exporta;

std::optional<TFalhaProduto> TManProdutoRegras::ValidaProduto(TKxConnection* connection, TKxClientDataSet* produto,
                                                              bool inserindo, const QString& grupoOriginal,
                                                              int empresa, QStringList* avisos, const QString& campo)
{
    using namespace manprodutoregras;
    const auto roda = [&campo](const char* coluna) {
        return campo.isEmpty() || campo.compare(QLatin1String(coluna), Qt::CaseInsensitive) == 0;
    };
    const QString codigo = Texto(produto, "PK_PRODUTO");
    if (roda("PK_PRODUTO")) {
        if (codigo.isEmpty())
            return EmBranco("1", "PK_PRODUTO", TAbaProduto::Informacoes, QStringLiteral("Codigo"));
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
        if (Texto(produto, "DESCRICAO").isEmpty())
            Preenche(produto, "DESCRICAO", curta);
    }
    if (roda("DESCRICAO") && Texto(produto, "DESCRICAO").isEmpty())
        return EmBranco("4", "DESCRICAO", TAbaProduto::Informacoes, QStringLiteral("Descricao"));
    if (roda("PRODUTOSERVICO") && Texto(produto, "PRODUTOSERVICO").isEmpty())
        return EmBranco("5", "PRODUTOSERVICO", TAbaProduto::Nenhuma, QStringLiteral("Tipo"));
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
            if (Texto(produto, "PRODUTOSERVICO") == QLatin1String("P"))
                return EmBranco("9", "GRUPOINVENTARIO", TAbaProduto::Informacoes, QStringLiteral("Grupo inventário"));
        } else if (!inserindo && grupo != grupoOriginal.trimmed()) {
            const QVector<kxsql::TRow> linhas = kxsql::Select(
                connection,
                QStringLiteral("SELECT COUNT(1) FROM FATPRECOMEDIO WHERE FK_EMPRESAS = :E AND FK_PRODUTO = :P"),
                {{QStringLiteral("E"), empresa}, {QStringLiteral("P"), codigo}});
            if (!linhas.isEmpty() && kxsql::Key(linhas.first().value(0)) > 0) {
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
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        connection, QStringLiteral("SELECT FIRST 1 MAX(PK_PRODUTO) AS ULTCOD FROM FATPRODUTO "
                                   "GROUP BY DATACADASTRO ORDER BY DATACADASTRO DESC NULLS LAST"));
    if (linhas.isEmpty())
        return QString();
    bool ok = false;
    qint64 numero = kxsql::Text(linhas.first().value(0)).trimmed().toLongLong(&ok);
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
    for (int i = 1; i <= 10; ++i)
        legendas << QStringLiteral("Filtro") + QString::number(i);
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        connection, QStringLiteral("SELECT DESCRICAO, TIPO FROM ALLFILTRO WHERE CODIGO = '1' AND TIPO > 10 "
                                   "AND TIPO <= 20 ORDER BY TIPO"));
    for (const kxsql::TRow& linha : linhas) {
        const qint64 tipo = kxsql::Key(linha.value(1));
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
    if (componente.PesoLiquido > zero) {
        if (pecas > zero)
            return pecas.Dividido(componente.PesoLiquido, 3);
        return std::nullopt;
    }
    const TKxDecimal padrao = Positivo(componente.Comprimento, um) * Positivo(componente.Largura, um)
                              * Positivo(componente.Altura, um);
    const TKxDecimal medida = Positivo(linha.Comprimento, um) * Positivo(linha.Largura, um) * Positivo(linha.Altura, um);
    if (padrao == um) {
        if (semMedidas)
            *semMedidas = true;
        return std::nullopt;
    }
    TKxDecimal quantidade = medida.Dividido(padrao, 3);
    if (pecas > zero && quantidade > zero)
        quantidade = (quantidade * pecas).Rescaled(3);
    return quantidade;
}

TKxDecimal TManProdutoRegras::CustoLinha(const TKxDecimal& custoMedio, const TKxDecimal& quantidade,
                                         const TKxDecimal& perda)
{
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
    for (const QString& inicial : componentes) {
        const QString componente = inicial.trimmed();
        if (componente.isEmpty())
            continue;
        // The stored rows of the product itself are being replaced: only the
        // components given count for it, and they are what is being checked.
        QSet<QString> vistos;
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
    const QVector<kxsql::TRow> existentes = kxsql::Select(
        connection, QStringLiteral("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto}});
    if (!existentes.isEmpty() && kxsql::Key(existentes.first().value(0)) > 0)
        return false;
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
    QString pasta = diretorioConfigurado.trimmed();
    const int corte = std::max(pasta.lastIndexOf(QLatin1Char('\\')), pasta.lastIndexOf(QLatin1Char('/')));
    pasta = corte >= 0 ? pasta.left(corte + 1) : QString();
    return pasta + QStringLiteral("ProdutoImgs");
}

QString TManProdutoRegras::ArquivoImagem(const QString& pasta, const QString& codigo, const QString& arquivoEscolhido)
{
    QString nome = codigo.trimmed();
    for (QChar& c : nome)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("-Informe o código do produto antes da imagem."));
    QString extensao = QFileInfo(arquivoEscolhido).suffix();
    extensao.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    if (!extensao.isEmpty())
        nome += QLatin1Char('.') + extensao.toLower();
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(pasta));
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
    using namespace manprodutoregras;
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo ") + arquivo);
    if (file.size() > kMaxParte)
        throw EKxError(QStringLiteral("-Arquivo de planilha grande demais."));
    const QByteArray dados = file.readAll();
    const QString extensao = QFileInfo(arquivo).suffix().toLower();
    if (extensao == QLatin1String("csv") || extensao == QLatin1String("txt"))
        return LeCsv(dados);
    if (extensao == QLatin1String("xlsx") || dados.startsWith("PK\x03\x04"))
        return LeXlsx(dados);
    throw EKxError(QStringLiteral("-Formato de planilha não suportado: use .xlsx ou .csv."));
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
    QString digitos;
    for (const QChar c : codigo)
        if (c.isDigit())
            digitos += c;
    if (!digitos.isEmpty() && existe(digitos))
        return digitos;
    return QString();
}
