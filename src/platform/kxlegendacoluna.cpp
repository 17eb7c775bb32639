/*
 * Turns all-capitals column names into readable captions by splitting them on underscores and then
 * matching each part, longest match first, against a fixed table of known words. Palavras builds
 * that table once, and MaiorPalavra caches its longest key, which bounds each match attempt in
 * Parte. KxLegendaDaColuna applies the name test and the PK_/FK_ prefixes, then translates the
 * name part by part. KxPareceNomeDeColuna decides whether a label is really a column name, and
 * KxLegendaDoCampo uses both to choose between a field's display label and a caption built from a
 * name.
 */
#include "kxlegendacoluna.h"

#include "kxfield.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace kxlegendacoluna {

// The words the tables' column names are made of, as a caption spells them.
const QHash<QString, QString>& Palavras()
{
    // A function-local static, so the table is built on the first call only and every later call
    // returns the same hash.
    static const QHash<QString, QString> palavras = [] {
        const char* const pares[][2] = {
            {"ABERTURA", "Abertura"}, {"ADIANTAMENTO", "Adiantamento"}, {"AGENCIA", "Agência"},
            {"ALIQUOTA", "Alíquota"}, {"APELIDO", "Apelido"}, {"APROP", "Aprop."}, {"ATIVO", "Ativo"},
            {"BAIRRO", "Bairro"}, {"BAIXA", "Baixa"}, {"BANCO", "Banco"}, {"BASE", "Base"}, {"BRUTO", "Bruto"},
            {"CADASTRO", "Cadastro"}, {"CAIXA", "Caixa"}, {"CARTEIRA", "Carteira"}, {"CENTRO", "Centro"},
            {"CEP", "CEP"}, {"CFOP", "CFOP"}, {"CIDADE", "Cidade"}, {"CLASSE", "Classe"},
            {"CLASSIFICACAO", "Classificação"}, {"CLIENTE", "Cliente"}, {"CLIFOR", "Cliente/Fornecedor"},
            {"CNPJ", "CNPJ"}, {"COD", "Cód."}, {"CODIGO", "Código"}, {"COFINS", "COFINS"},
            {"COMISSAO", "Comissão"}, {"COMPLEMENTO", "Complemento"}, {"COMPRADOR", "Comprador"},
            {"CONDICAO", "Condição"}, {"CONTA", "Conta"}, {"CONTATO", "Contato"}, {"COOPERADOR", "Cooperador"},
            {"CORRENTE", "Corrente"}, {"COTACAO", "Cotação"}, {"CPAG", "Título a Pagar"}, {"CPF", "CPF"},
            {"CREC", "Título a Receber"}, {"CST", "CST"}, {"CUSTO", "Custo"}, {"DATA", "Data"},
            {"DESCONTO", "Desconto"}, {"DESCRICAO", "Descrição"}, {"DESPESAS", "Despesas"}, {"DESTINO", "Destino"},
            {"DIAS", "Dias"}, {"DOC", "Doc."}, {"DOCTO", "Docto."}, {"DOCUMENTO", "Documento"}, {"DT", "Data"},
            {"EMAIL", "E-mail"}, {"EMISSAO", "Emissão"}, {"EMPRESA", "Empresa"}, {"EMPRESAS", "Empresa"},
            {"ENDERECO", "Endereço"}, {"ENTRADA", "Entrada"}, {"ENTREGA", "Entrega"}, {"ESPECIE", "Espécie"},
            {"ESTADO", "Estado"}, {"ESTOQUE", "Estoque"}, {"FANTASIA", "Fantasia"}, {"FATOR", "Fator"},
            {"FINAN", "Finan."}, {"FISCAL", "Fiscal"}, {"FISICA", "Física"}, {"FONE", "Fone"},
            {"FORNECEDOR", "Fornecedor"}, {"FRETE", "Frete"}, {"GRUPO", "Grupo"}, {"HISTORICO", "Histórico"},
            {"HORA", "Hora"}, {"ICMS", "ICMS"}, {"IE", "IE"}, {"INDICE", "Índice"}, {"INICIAL", "Inicial"},
            {"FINAL", "Final"}, {"IPI", "IPI"}, {"ISS", "ISS"}, {"ITEM", "Item"}, {"ITENS", "Itens"},
            {"JUROS", "Juros"}, {"LIQUIDO", "Líquido"}, {"LISTA", "Lista"}, {"LOCAL", "Local"}, {"LOTE", "Lote"},
            {"MACRO", "Macro"}, {"MOEDA", "Moeda"}, {"MOTIVO", "Motivo"}, {"MOVIMENTO", "Movimento"},
            {"MULTA", "Multa"}, {"MUNICIPIO", "Município"}, {"NATUREZA", "Natureza"}, {"NCM", "NCM"},
            {"NF", "NF"}, {"NFE", "NF-e"}, {"NOME", "Nome"}, {"NOTA", "Nota"}, {"NUM", "Nº"},
            {"NUMERO", "Número"}, {"OBS", "Obs."}, {"OBSERVACAO", "Observação"}, {"OPER", "Oper."},
            {"OPERACAO", "Operação"}, {"ORIGEM", "Origem"}, {"PAGAMENTO", "Pagamento"}, {"PAGO", "Pago"},
            {"PARCELA", "Parcela"}, {"PARCELAS", "Parcelas"}, {"PEDIDO", "Pedido"}, {"PERC", "%"},
            {"PESO", "Peso"}, {"PIS", "PIS"}, {"PORTADOR", "Portador"}, {"PRAZO", "Prazo"}, {"PRECO", "Preço"},
            {"PREVISAO", "Previsão"}, {"PRODUTO", "Produto"}, {"QUANT", "Quant."}, {"SOLICITADA", "Solicitada"},
            {"SOLICITANTE", "Solicitante"}, {"SOLICITACAO", "Solicitação"}, {"QTD", "Qtd."}, {"QTDE", "Qtde."},
            {"QUANTIDADE", "Quantidade"}, {"RAZAO", "Razão"}, {"RECEBIMENTO", "Recebimento"},
            {"REGIAO", "Região"}, {"SALDO", "Saldo"}, {"SAIDA", "Saída"}, {"SEGURO", "Seguro"},
            {"SERIE", "Série"}, {"SIT", "Sit."}, {"SITUACAO", "Situação"}, {"SOCIAL", "Social"},
            {"STATUS", "Status"}, {"SUB", "Sub"}, {"TABELA", "Tabela"}, {"TELEFONE", "Telefone"},
            {"TIPO", "Tipo"}, {"TITULO", "Título"}, {"TOTAL", "Total"}, {"TRANSPORTADORA", "Transportadora"},
            {"TRIBUTARIA", "Tributária"}, {"UF", "UF"}, {"UNIDADE", "Unidade"}, {"USUARIO", "Usuário"},
            {"VALOR", "Valor"}, {"VENCIMENTO", "Vencimento"}, {"VENDA", "Venda"}, {"VENDEDOR", "Vendedor"},
            {"VLR", "Valor"}, {"VOLUME", "Volume"}, {"VOLUMES", "Volumes"},
        };
        // Keys are plain ASCII and are read as Latin-1; captions carry accents ("Agência") and are
        // read as UTF-8.
        QHash<QString, QString> h;
        for (const auto& par : pares)
            h.insert(QString::fromLatin1(par[0]), QString::fromUtf8(par[1]));
        return h;
    }();
    return palavras;
}

int MaiorPalavra()
{
    // Computed once from the table: 14 here, from "TRANSPORTADORA". Parte never tries a candidate
    // longer than this, because no longer text could be a key.
    static const int maior = [] {
        int m = 0;
        for (auto it = Palavras().cbegin(); it != Palavras().cend(); ++it)
            m = qMax(m, int(it.key().size()));
        return m;
    }();
    return maior;
}

// "ABC" becomes "Abc". An empty word returns at once, before left and mid are used.
QString Capitaliza(const QString& palavra)
{
    if (palavra.isEmpty())
        return palavra;
    return palavra.left(1).toUpper() + palavra.mid(1).toLower();
}

// One part of a name (no underscores): its words, the longest known word first;
// letters no word explains make a word of their own.
QString Parte(const QString& parte)
{
    // A part that is itself a key needs no splitting.
    if (Palavras().contains(parte))
        return Palavras().value(parte);
    QStringList palavras;
    QString solta;
    int i = 0;
    // Greedy scan: at each position, try the longest candidate first and shrink it down to two
    // letters. For "NUMDOCTO", "NUM" matches first ("Nº"), then "DOCTO" wins over "DOC" because it
    // is longer, giving "Nº Docto.".
    while (i < parte.size()) {
        int tamanho = qMin(MaiorPalavra(), int(parte.size()) - i);
        // Words of one letter would cut unknown names to pieces.
        for (; tamanho >= 2; --tamanho) {
            if (Palavras().contains(parte.mid(i, tamanho)))
                break;
        }
        // A match first flushes any pending unmatched letters as one capitalized word, so the
        // words stay in the order they appear in the name.
        if (tamanho >= 2) {
            if (!solta.isEmpty()) {
                palavras << Capitaliza(solta);
                solta.clear();
            }
            palavras << Palavras().value(parte.mid(i, tamanho));
            i += tamanho;
        } else {
            solta += parte[i];
            ++i;
        }
    }
    // Letters left over at the end of the part become its last word.
    if (!solta.isEmpty())
        palavras << Capitaliza(solta);
    // Letters the words left over and that stand alone would not read: the
    // whole part in plain case is clearer.
    for (const QString& palavra : palavras) {
        // For "XVALOR", no key starts at X, so the words are "X" and "Valor", and the result is
        // "Xvalor". A one-character word that is not a letter, such as "%" from PERC, does not
        // trigger this.
        if (palavra.size() == 1 && palavra[0].isLetter())
            return Capitaliza(parte);
    }
    return palavras.join(QLatin1Char(' '));
}

bool EhNomeDeColuna(const QString& texto)
{
    // Compiled once. It accepts only an ASCII capital first, then capitals, digits, '_' or '$'.
    static const QRegularExpression nome(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return nome.match(texto).hasMatch();
}

} // namespace kxlegendacoluna

QString KxLegendaDaColuna(const QString& coluna)
{
    using namespace kxlegendacoluna;
    const QString nome = coluna.trimmed();
    // Lower case, spaces or any character outside the pattern return the argument exactly as
    // given, leading and trailing blanks included.
    if (!EhNomeDeColuna(nome.toUpper()) || nome != nome.toUpper())
        return coluna;
    QString resto = nome;
    // Any PK_ name reads "Código", whatever follows the prefix. An FK_ prefix is dropped, so
    // "FK_OPERFISICA" is read as "OPERFISICA", giving "Oper." and then "Física".
    if (resto.startsWith(QLatin1String("PK_")))
        return QStringLiteral("Código");
    if (resto.startsWith(QLatin1String("FK_")))
        resto = resto.mid(3);
    QStringList partes;
    // SkipEmptyParts keeps doubled or trailing underscores from adding empty words.
    for (const QString& parte : resto.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        partes << Parte(parte);
    const QString legenda = partes.join(QLatin1Char(' '));
    // A name made only of underscores, or "FK_" alone, yields no words, and then the original text
    // comes back.
    return legenda.isEmpty() ? coluna : legenda;
}

bool KxPareceNomeDeColuna(const QString& texto)
{
    using namespace kxlegendacoluna;
    const QString t = texto.trimmed();
    // Unlike KxLegendaDaColuna, this test does not upper-case first, so any lower-case letter
    // already rules the text out.
    if (t.size() < 3 || !EhNomeDeColuna(t))
        return false;
    // Any underscore is enough.
    if (t.contains(QLatin1Char('_')))
        return true;
    // Without an underscore, only an exact match in this list counts. An ordinary capitalized word
    // such as "CLIENTE" is still treated as a caption.
    static const QStringList internos = {QStringLiteral("NUMDOCTO"), QStringLiteral("VALORPARCELA"),
                                         QStringLiteral("APELIDO"), QStringLiteral("DESCRICAO"),
                                         QStringLiteral("RAZAOSOCIAL"), QStringLiteral("DTVENCIMENTO"),
                                         QStringLiteral("DATAEMISSAO"), QStringLiteral("VALORPAGO"),
                                         QStringLiteral("QTDE"), QStringLiteral("FK_EMPRESAS")};
    return internos.contains(t);
}

QString KxLegendaDoCampo(const TKxField* field)
{
    // A null field has an empty caption.
    if (!field)
        return QString();
    const QString rotulo = field->DisplayLabel.trimmed();
    // The label is compared after trimming and ignoring case, so a label of "valor" on column
    // VALOR is treated as no label at all.
    if (rotulo.isEmpty() || rotulo.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
        return KxLegendaDaColuna(field->FieldName());
    // The trimmed label is what gets translated.
    if (KxPareceNomeDeColuna(rotulo))
        return KxLegendaDaColuna(rotulo);
    // Otherwise the label is returned untrimmed, exactly as set.
    return field->DisplayLabel;
}
