/*
 * Imports a semicolon-separated text file of typed records into an outgoing note that the user has
 * open in insert state with its operation chosen. Importa runs three passes in a fixed order.
 * LeArquivo decodes the file and keeps the records of known types. Verifica checks each record's
 * fields and order, looks up the parties, municipalities and products they name, and stores what
 * it finds in each TLinha. Grava creates what is missing inside a transaction, then Preenche
 * writes the header, messages, items, carrier and installments into the note. The handle keeps
 * caches of created parties, product classifications and fiscal classes for its whole lifetime.
 */
#include "importarnotasaidatxthandle.h"

#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "nota.h"
#include "notasaida.h"
#include "pedidonotacondpagto.h"
#include "pedidonotamensagem.h"

#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "kxsql.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

// When set, gives the automation key for products the import creates; unset or returning 0 leaves
// FK_AUTOMACAOMACRO null.
std::function<int()> TImportarNotaSaidaTXTHandle::AutomacaoPadrao;

// One record of the file as read and checked: its line number, its fields and
// what the check found in the database for it.
struct TImportarNotaSaidaTXTHandle::TLinha {
    // The file line, counted from 1 and including the blank lines LeArquivo skips, so a refusal
    // points at the line as an editor shows it.
    int Numero = 0;
    QStringList Campos;
    // Field 0, trimmed; every pass branches on it.
    QString Tipo;
    qint64 CliFor = 0;        // "30"/"50": the party found (0: to be created)
    qint64 Municipio = 0;     // "30"/"50": the municipality of a party to be created
    QString UfMunicipio;
    // Set by VerificaLinha for "40" records; ProdutoClassificacao reads it to choose between
    // reading the product's class and inserting the product.
    bool ProdutoExiste = false;

    // A field past the end reads as empty, so optional trailing fields may be left out of a record
    // without shifting anything.
    QString Campo(int i) const { return i < Campos.size() ? Campos.at(i) : QString(); }
    // "Null" (any letter case) and an empty field both mean no value.
    bool Ausente(int i) const
    {
        const QString texto = Campo(i).trimmed();
        return texto.isEmpty() || texto.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0;
    }
    // The trimmed text, or empty when Ausente holds, so "null" never reaches the database as text.
    QString Valor(int i) const { return Ausente(i) ? QString() : Campo(i).trimmed(); }
};

namespace importarnotasaidatxt {

const QString kTitulo = QStringLiteral("Ocorre um erro na importação.: ");

[[noreturn]] void Recusa(const TImportarNotaSaidaTXTHandle::TLinha& linha, int campo, const QString& motivo)
{
    QString texto = QStringLiteral("-") + kTitulo;
    if (campo >= 0)
        texto += QStringLiteral("campo %1: ").arg(campo);
    texto += motivo + QStringLiteral("\r\nVerifique linha: %1").arg(linha.Numero);
    throw EKxError(texto);
}

// The record's last field the import cannot do without.
int UltimoCampoObrigatorio(const QString& tipo)
{
    if (tipo == QLatin1String("10"))
        return 8;
    if (tipo == QLatin1String("30"))
        return 10;
    if (tipo == QLatin1String("40"))
        return 10;
    if (tipo == QLatin1String("50"))
        return 16;
    if (tipo == QLatin1String("60"))
        return 5;
    if (tipo == QLatin1String("70"))
        return 3;
    return -1;
}

// A number as the file writes it: "." for decimals, no thousands.
bool Numero(const QString& texto, TKxDecimal* valor)
{
    // Accepts "12", "-3" and "12.50" but refuses "1,5", "1.000,00", "+3" and ".5", so a
    // comma-formatted sheet fails instead of being misread.
    static const QRegularExpression formato(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    const QString limpo = texto.trimmed();
    if (!formato.match(limpo).hasMatch())
        return false;
    QString comVirgula = limpo;
    // TryParse is handed the comma form, so "12.50" is parsed as "12,50".
    comVirgula.replace(QLatin1Char('.'), QLatin1Char(','));
    return TKxDecimal::TryParse(comVirgula, valor);
}

TKxDecimal NumeroObrigatorio(const TImportarNotaSaidaTXTHandle::TLinha& linha, int campo, const QString& nome)
{
    TKxDecimal valor;
    if (!Numero(linha.Campo(campo), &valor))
        Recusa(linha, campo, QStringLiteral("%1 \"%2\" não é um número.").arg(nome, linha.Campo(campo)));
    return valor;
}

// An optional number: absent gives 0; present must be a number.
TKxDecimal NumeroOpcional(const TImportarNotaSaidaTXTHandle::TLinha& linha, int campo, const QString& nome)
{
    if (linha.Ausente(campo))
        return {};
    return NumeroObrigatorio(linha, campo, nome);
}

QDate Data(const TImportarNotaSaidaTXTHandle::TLinha& linha, int campo, const QString& nome)
{
    // Both the d/m/yyyy shape and KxTryStrToDate must accept the text, so a well-shaped but
    // impossible day is refused too.
    static const QRegularExpression formato(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    QDate data;
    const QString texto = linha.Campo(campo).trimmed();
    if (!formato.match(texto).hasMatch() || !KxTryStrToDate(texto, &data))
        Recusa(linha, campo, QStringLiteral("%1 \"%2\" não é uma data válida.").arg(nome, linha.Campo(campo)));
    return data;
}

QString Digitos(const QString& texto)
{
    QString saida;
    for (const QChar c : texto)
        if (c.isDigit())
            saida += c;
    return saida;
}

// Returns the first column of the first row. No row, no column and NULL all give 0, which callers
// read as "not found".
qint64 Primeiro(const QString& sql, const QVariantMap& params)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    if (linhas.isEmpty() || linhas.at(0).isEmpty() || linhas.at(0).at(0).isNull())
        return 0;
    return linhas.at(0).at(0).toLongLong();
}

}  // namespace importarnotasaidatxt

// m_linhas is owned by the handle and deleted in the destructor.
TImportarNotaSaidaTXTHandle::TImportarNotaSaidaTXTHandle()
    : m_linhas(new QVector<TLinha>)
{
}

TImportarNotaSaidaTXTHandle::~TImportarNotaSaidaTXTHandle()
{
    delete m_linhas;
}

// Splits on ';' outside quotes. Leading spaces and tabs of a field are dropped, but trailing ones
// are kept. A " or ' opens a run that ends at the same character, and the quotes stay in the text.
// Tracing `a; "b;c" ;d` gives "a", "\"b;c\" " and "d". An unclosed quote takes in the rest of the
// line.
QStringList TImportarNotaSaidaTXTHandle::SeparaCampos(const QString& linha)
{
    // An empty field is a field: nothing after it moves.
    QStringList campos;
    QString atual;
    bool inicio = true;
    QChar aspa;
    for (const QChar c : linha) {
        if (!aspa.isNull()) {
            atual += c;
            if (c == aspa)
                aspa = QChar();
            continue;
        }
        // Outside quotes, a stray CR or LF ends the record; LeArquivo has usually removed them
        // already.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        if (c == QLatin1Char(';')) {
            campos << atual;
            atual.clear();
            inicio = true;
            continue;
        }
        if (inicio && (c == QLatin1Char(' ') || c == QLatin1Char('\t')))
            continue;
        inicio = false;
        // A quote opens a run even in the middle of a field, so `12"x;y` reads as one field.
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            aspa = c;
        atual += c;
    }
    // The last field is always pushed, so an empty line still yields one empty field.
    campos << atual;
    return campos;
}

// Strict UTF-8 is tried first, and a leading byte-order mark is dropped. Any invalid sequence
// makes the whole file decode as CP1252 instead, so text that is valid in both is read as UTF-8.
QString TImportarNotaSaidaTXTHandle::DecodificaTexto(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto.startsWith(QChar(0xFEFF)) ? texto.mid(1) : texto;
    return KxCp1252Decode(bytes);
}

// Keeps digits and uppercased ASCII letters, so "ab.12-3" gives "AB123"; accented letters and
// punctuation go.
QString TImportarNotaSaidaTXTHandle::DocumentoSemPontuacao(const QString& texto)
{
    QString saida;
    for (const QChar c : texto)
        if (c.isDigit() || (c.unicode() < 128 && c.isLetter()))
            saida += c.toUpper();
    return saida;
}

// Finds the shortest price, with 2 to 9 places, whose product with the quantity gives back the
// total at the total's scale (at least 2). For total 1.00 and quantity 8, two places give 0.12 or
// 0.13, which make 0.96 or 1.04, so 0.125 is returned. If nothing matches, the price has 10
// places.
TKxDecimal TImportarNotaSaidaTXTHandle::PrecoUnitario(const TKxDecimal& total, const TKxDecimal& quantidade)
{
    const int escala = std::max(2, total.Scale());
    for (int casas = 2; casas < 10; ++casas) {
        const TKxDecimal preco = total.Dividido(quantidade, casas);
        if ((preco * quantidade).Rescaled(escala) == total)
            return preco;
    }
    return total.Dividido(quantidade, 10);
}

// Both checks run before the file is opened, so a wrong note state never leaves half-read data
// behind.
void TImportarNotaSaidaTXTHandle::Importa()
{
    if (!m_nota || m_nota->GetInternalDataSet()->State() != dsInsert)
        throw EKxError(QStringLiteral("Nota não está em MODO INCLUSAO"));
    if (m_nota->GetFieldAsInteger(TPedidoNota::fk_operNota) == 0)
        throw EKxError(QStringLiteral("Operação da Nota não definida"));
    {
        // The wait box lives only for the three passes; the closing message is shown after it is
        // gone.
        TKxWaitGuard espera(QStringLiteral("Importando documento..."));
        LeArquivo();
        // Must run before Grava. It fills CliFor, Municipio, UfMunicipio and ProdutoExiste, which
        // Grava and Preenche rely on, and it refuses a bad file before anything is written.
        Verifica();
        Grava();
    }
    Mensagem(QStringLiteral("Processo concluido, verifique os dados importados."));
}

void TImportarNotaSaidaTXTHandle::LeArquivo()
{
    QFile arquivo(m_arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo \"%1\": %2").arg(m_arquivo, arquivo.errorString()));
    const QString texto = DecodificaTexto(arquivo.readAll());
    m_linhas->clear();
    // Splitting on LF and chopping a trailing CR handles both LF and CR LF files; the index still
    // counts blank lines, which keeps Numero equal to the file line.
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (int i = 0; i < linhas.size(); ++i) {
        QString conteudo = linhas.at(i);
        if (conteudo.endsWith(QLatin1Char('\r')))
            conteudo.chop(1);
        if (conteudo.trimmed().isEmpty())
            continue;
        TLinha linha;
        linha.Numero = i + 1;
        linha.Campos = SeparaCampos(conteudo);
        linha.Tipo = linha.Campo(0).trimmed();
        // Records of unknown type are dropped without a message and take part in no later check.
        if (importarnotasaidatxt::UltimoCampoObrigatorio(linha.Tipo) >= 0)
            m_linhas->append(linha);
    }
}

void TImportarNotaSaidaTXTHandle::Verifica()
{
    // The flags and total60 carry across records, so order rules see everything read so far, and a
    // "70" is checked against the latest "60".
    bool viu10 = false, viu30 = false, viu60 = false;
    TKxDecimal total60;
    for (TLinha& linha : *m_linhas)
        VerificaLinha(linha, viu10, viu30, viu60, total60);
}

void TImportarNotaSaidaTXTHandle::VerificaLinha(TLinha& linha, bool& viu10, bool& viu30, bool& viu60,
                                                 TKxDecimal& total60)
{
    using namespace importarnotasaidatxt;
    const int ultimo = UltimoCampoObrigatorio(linha.Tipo);
    // Refused when too short; for a "60" with 5 fields the message says 6 are expected.
    if (linha.Campos.size() <= ultimo)
        Recusa(linha, -1, QStringLiteral("o registro \"%1\" tem %2 campos, são esperados ao menos %3.")
                              .arg(linha.Tipo)
                              .arg(linha.Campos.size())
                              .arg(ultimo + 1));
    const QString& tipo = linha.Tipo;
    // Records must come in file order: "30" and "40" after a "10", "40" after a "30", "70" after a
    // "60". Other types may come anywhere.
    if ((tipo == QLatin1String("30") || tipo == QLatin1String("40")) && !viu10)
        Recusa(linha, 0, QStringLiteral("o registro \"%1\" vem antes do registro \"10\".").arg(tipo));
    if (tipo == QLatin1String("40") && !viu30)
        Recusa(linha, 0, QStringLiteral("o registro \"40\" vem antes do registro \"30\"."));
    if (tipo == QLatin1String("70") && !viu60)
        Recusa(linha, 0, QStringLiteral("o registro \"70\" vem antes do registro \"60\"."));

    if (tipo == QLatin1String("10")) {
        Data(linha, 8, QStringLiteral("data de emissão"));
        viu10 = true;
    } else if (tipo == QLatin1String("30") || tipo == QLatin1String("50")) {
        const bool transportadora = tipo == QLatin1String("50");
        if (transportadora) {
            NumeroOpcional(linha, 11, QStringLiteral("volumes"));
            NumeroOpcional(linha, 15, QStringLiteral("peso líquido"));
            NumeroOpcional(linha, 16, QStringLiteral("peso bruto"));
            if (linha.Ausente(4))
                return;  // no carrier named: the note keeps none
        } else {
            if (DocumentoSemPontuacao(linha.Campo(1)).isEmpty())
                Recusa(linha, 1, QStringLiteral("CPF/CNPJ do destinatário em branco."));
            viu30 = true;
        }
        // A party found in the database ends the check. Only a party to be created needs a name
        // and municipality.
        linha.CliFor = ChaveCliFor(linha, transportadora);
        if (linha.CliFor != 0)
            return;
        // Field positions differ by record: the carrier has name 4 and municipality 6 with state
        // 7, the recipient name 3 and municipality 8 with state 9.
        const int campoNome = transportadora ? 4 : 3;
        if (linha.Ausente(campoNome))
            Recusa(linha, campoNome, QStringLiteral("nome em branco."));
        const int campoMunicipio = transportadora ? 6 : 8;
        const QString municipio = linha.Valor(campoMunicipio);
        // The carrier's state follows its municipality, as the recipient's does.
        const QString uf = linha.Valor(campoMunicipio + 1);
        // Matches the name case-insensitively and narrows by state only when the file gives one;
        // the lowest key wins when several match.
        QString sql = QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO, FK_UF FROM ALLMUNICIPIO WHERE UPPER(MUNICIPIO) = UPPER(:M)");
        QVariantMap params{{QStringLiteral("M"), municipio}};
        if (!uf.isEmpty()) {
            sql += QStringLiteral(" AND UPPER(FK_UF) = UPPER(:U)");
            params[QStringLiteral("U")] = uf;
        }
        // An empty municipality skips the query and is refused as not found.
        const QVector<kxsql::TRow> achado =
            municipio.isEmpty() ? QVector<kxsql::TRow>() : kxsql::Select(GetDefaultConnection(), sql + QStringLiteral(" ORDER BY PK_MUNICIPIO"), params);
        if (achado.isEmpty())
            Recusa(linha, campoMunicipio, QStringLiteral("município \"%1%2\" não encontrado.")
                                              .arg(municipio, uf.isEmpty() ? QString() : QStringLiteral("/") + uf));
        // The state comes from the matched row, not from the file, so CriaCliFor stores the
        // database's spelling.
        linha.Municipio = achado.at(0).at(0).toLongLong();
        linha.UfMunicipio = achado.at(0).at(1).toString();
    } else if (tipo == QLatin1String("40")) {
        if (linha.Ausente(2))
            Recusa(linha, 2, QStringLiteral("código do produto em branco."));
        const TKxDecimal quantidade = NumeroObrigatorio(linha, 8, QStringLiteral("quantidade"));
        if (quantidade.Sign() <= 0)
            Recusa(linha, 8, QStringLiteral("quantidade deve ser maior que zero."));
        NumeroObrigatorio(linha, 10, QStringLiteral("valor total"));
        // This decides, before anything is written, whether Grava must create the product.
        linha.ProdutoExiste = Primeiro(QStringLiteral("SELECT 1 FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                       {{QStringLiteral("P"), linha.Valor(2)}}) != 0;
        // A new product needs a unit (field 7), unless this handle has already created or cached
        // that code in an earlier import. Within one file each record of a new code needs its own
        // unit, since the cache fills only in Grava.
        if (!linha.ProdutoExiste && !m_produtos.contains(linha.Valor(2)) && linha.Ausente(7))
            Recusa(linha, 7, QStringLiteral("unidade do produto novo em branco."));
    } else if (tipo == QLatin1String("60")) {
        total60 = NumeroObrigatorio(linha, 5, QStringLiteral("total da nota"));
        viu60 = true;
    } else if (tipo == QLatin1String("70")) {
        const TKxDecimal valor = NumeroObrigatorio(linha, 2, QStringLiteral("valor da parcela"));
        // Installments of zero or less skip the date check and are left out by Preenche too.
        if (valor.Sign() > 0) {
            Data(linha, 3, QStringLiteral("vencimento"));
            // Preenche divides by this total to get the installment's percentage, so a zero or
            // negative total is refused here.
            if (total60.Sign() <= 0)
                Recusa(linha, 2, QStringLiteral("o total da nota do registro \"60\" é zero."));
        }
    }
}

// Returns the party's key, or 0 when none matches. The CPF column is compared with both the
// normalized document and the text as written.
qint64 TImportarNotaSaidaTXTHandle::ChaveCliFor(TLinha& linha, bool transportadora)
{
    using namespace importarnotasaidatxt;
    const QString documento = DocumentoSemPontuacao(linha.Campo(transportadora ? 2 : 1));
    const QString escrito = linha.Valor(transportadora ? 2 : 1);
    // A recipient may be any party, whatever its carrier flag; the lowest key wins.
    if (!transportadora)
        return Primeiro(QStringLiteral("SELECT FIRST 1 PK_CLIFOR FROM ALLCLIFOR WHERE CPF = :D OR CPF = :E "
                                       "ORDER BY PK_CLIFOR"),
                        {{QStringLiteral("D"), documento}, {QStringLiteral("E"), escrito}});
    qint64 chave = 0;
    // Carriers are searched by document only when one is given, and only among parties flagged as
    // carrier.
    if (!documento.isEmpty())
        chave = Primeiro(QStringLiteral("SELECT FIRST 1 PK_CLIFOR FROM ALLCLIFOR WHERE (CPF = :D OR CPF = :E) "
                                        "AND TRANSPORTADORA = '1' ORDER BY PK_CLIFOR"),
                         {{QStringLiteral("D"), documento}, {QStringLiteral("E"), escrito}});
    // As a fallback, the first carrier whose NOME contains the record's name is taken.
    if (chave == 0)
        chave = Primeiro(QStringLiteral("SELECT FIRST 1 PK_CLIFOR FROM ALLCLIFOR WHERE POSITION(:N IN NOME) > 0 "
                                        "AND TRANSPORTADORA = '1' ORDER BY PK_CLIFOR"),
                         {{QStringLiteral("N"), linha.Valor(4)}});
    return chave;
}

// Creates what Verifica found missing, then fills the note, and commits only when the fill
// succeeds.
void TImportarNotaSaidaTXTHandle::Grava()
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    for (TLinha& linha : *m_linhas) {
        try {
            // Municipio is 0 only for a "50" with no carrier named (Verifica refuses anything
            // else), so no party is created for it.
            if ((linha.Tipo == QLatin1String("30") || linha.Tipo == QLatin1String("50")) && linha.CliFor == 0 &&
                linha.Municipio != 0)
                linha.CliFor = CriaCliFor(linha, linha.Tipo == QLatin1String("50"));
            else if (linha.Tipo == QLatin1String("40"))
                ProdutoClassificacao(linha);
        } catch (const EKxError& erro) {
            // Database errors are rethrown with the record's file line.
            importarnotasaidatxt::Recusa(linha, -1, erro.Message());
        }
    }
    // The note as it was: what the fill may change is put back if it fails,
    // so that a refused import leaves the user's note as it stood.
    const int colunas[] = {TNota::dataEmissao,    TPedidoNota::fk_clifor,  TPedidoNota::fk_condPagto,
                           TPedidoNota::ConsumidorFinal, TPedidoNota::tipoFrete, TNota::fk_transpNota,
                           TNota::caracVolumes,   TNota::caracEspecie,     TNota::caracMarca,
                           TNota::caracNumero,    TPedidoNota::pesoliquido, TPedidoNota::pesobruto};
    // Snapshot of the header columns Preenche may change, taken before the fill starts.
    QVector<QPair<int, QVariant>> cabecalho;
    for (const int coluna : colunas)
        cabecalho.append({coluna, m_nota->FieldOf(coluna)->Value()});
    TBusiness* filhos[] = {m_nota->GetItems(), m_nota->GetMensagens(), m_nota->GetCondPagtoCustom()};
    // Record counts of items, messages and installments; a child that is not open counts as 0.
    int linhasAntes[3];
    for (int i = 0; i < 3; ++i)
        linhasAntes[i] = filhos[i]->Active() ? filhos[i]->RecordCount() : 0;
    try {
        Preenche();
    } catch (...) {
        // A pending edit is cancelled first. Then as many records are deleted from the end as the
        // fill added, which puts each child back to its earlier count.
        for (int i = 0; i < 3; ++i) {
            TBusiness* filho = filhos[i];
            if (filho->IsEditing())
                filho->Cancel();
            int novas = (filho->Active() ? filho->RecordCount() : 0) - linhasAntes[i];
            for (; novas > 0; --novas) {
                filho->Last();
                filho->Delete();
            }
        }
        // The header is put back in edit so that the saved values can be written into it again.
        if (!m_nota->IsEditing())
            m_nota->Edit();
        for (const auto& [coluna, valor] : std::as_const(cabecalho))
            m_nota->FieldOf(coluna)->SetValue(valor);
        throw;
    }
    // Parties, products and fiscal classes created above are committed only here, together;
    // nothing in the note itself is saved.
    transacao.Commit();
}

// Inserts the party and its single address, with a new key from NextID for each row.
qint64 TImportarNotaSaidaTXTHandle::CriaCliFor(TLinha& linha, bool transportadora)
{
    using namespace importarnotasaidatxt;
    const QString documento = DocumentoSemPontuacao(linha.Campo(transportadora ? 2 : 1));
    // The cache key is "C:" or "T:" plus the normalized document, or the name when there is none,
    // e.g. "T:" plus the carrier's name. Repeated records with the same key create one party.
    const QString chaveCache = (transportadora ? QStringLiteral("T:") : QStringLiteral("C:")) +
                               (documento.isEmpty() ? linha.Valor(4) : documento);
    if (m_cliFor.contains(chaveCache))
        return m_cliFor.value(chaveCache);
    TKxConnection* conexao = GetDefaultConnection();
    const qint64 chave = conexao->NextID(QStringLiteral("ALLCLIFOR"), true);
    // The name, cut to 60 characters, fills both NOME and NOMERESUMIDO.
    const QString nome = linha.Valor(transportadora ? 4 : 3);
    // The state registration is kept as digits only; for a carrier it is also written as RG.
    const QString ie = Digitos(linha.Campo(transportadora ? 3 : 2));
    // TIPOPESSOA is "F" below 12 characters and "J" otherwise: 11 gives "F", 14 gives "J".
    // REFERENCIA repeats the document. Email and phone for a carrier sit in fields 19 and 17, past
    // its required 16, so they may be empty.
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CLIENTE, TRANSPORTADORA, CPF, "
                               "TIPOPESSOA, SITUACAO, DATACADASTRO, FK_ATIVIDADEEMPRESA, EMAIL, OBS, FONE, "
                               "DESDOBRAMENTOIPI, OPTANTESIMPLES, DESDOBRAMENTOSUBSTRIB, REFERENCIA, RG) VALUES "
                               "(:PK, :NOME, :NOME, :CLI, :TRA, :CPF, :TIPO, 'A', CURRENT_TIMESTAMP, 2, :EMAIL, ' ', "
                               ":FONE, '1', '0', '1', :CPF, :RG)"),
                {{QStringLiteral("PK"), chave},
                 {QStringLiteral("NOME"), nome.left(60)},
                 {QStringLiteral("CLI"), transportadora ? QStringLiteral("0") : QStringLiteral("1")},
                 {QStringLiteral("TRA"), transportadora ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("CPF"), documento},
                 {QStringLiteral("TIPO"), documento.size() < 12 ? QStringLiteral("F") : QStringLiteral("J")},
                 {QStringLiteral("EMAIL"), linha.Valor(transportadora ? 19 : 13)},
                 {QStringLiteral("FONE"), Digitos(linha.Campo(transportadora ? 17 : 14))},
                 {QStringLiteral("RG"), transportadora ? QVariant(ie) : QVariant()}});
    // Number, district and postal code are read only for a recipient; a carrier's address is just
    // field 5.
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FK_UF, FK_PAIS, "
                               "ENDDEFAULT, COMERCIAL, FATURAMENTO, COBRANCA, ENTREGA, CNPJ_CPF, IE, ENDERECO, NUMERO, "
                               "BAIRRO, CEP) VALUES (:PK, :CF, :MUN, :UF, 1058, '1', '1', '1', '1', '1', :CPF, :IE, "
                               ":END, :NUM, :BAI, :CEP)"),
                {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("ALLENDCLIFOR"), true)},
                 {QStringLiteral("CF"), chave},
                 {QStringLiteral("MUN"), linha.Municipio},
                 {QStringLiteral("UF"), linha.UfMunicipio},
                 {QStringLiteral("CPF"), documento},
                 {QStringLiteral("IE"), ie},
                 {QStringLiteral("END"), linha.Valor(transportadora ? 5 : 4)},
                 {QStringLiteral("NUM"), transportadora ? QString() : linha.Valor(5)},
                 {QStringLiteral("BAI"), transportadora ? QString() : linha.Valor(6)},
                 {QStringLiteral("CEP"), transportadora ? QString() : Digitos(linha.Campo(10))}});
    // Cached only after both inserts succeed, so a failed insert is not remembered as created.
    m_cliFor.insert(chaveCache, chave);
    return chave;
}

// An empty class is stored as "VAZIO". A class not found is inserted with a new key, and its short
// code is that key padded to 3 digits: 7 gives "007", 1234 stays "1234". The text fills both
// CLASSIFICACAO and DESCRICAO.
int TImportarNotaSaidaTXTHandle::ChaveClassificacao(const QString& texto)
{
    using namespace importarnotasaidatxt;
    const QString classificacao = texto.isEmpty() ? QStringLiteral("VAZIO") : texto;
    if (m_classificacoes.contains(classificacao))
        return m_classificacoes.value(classificacao);
    int chave = int(Primeiro(QStringLiteral("SELECT FIRST 1 PK_CLASFISCAL FROM FATCLASFISCAL WHERE CLASSIFICACAO = :C "
                                            "ORDER BY PK_CLASFISCAL"),
                             {{QStringLiteral("C"), classificacao}}));
    if (chave == 0) {
        TKxConnection* conexao = GetDefaultConnection();
        chave = int(conexao->NextID(QStringLiteral("FATCLASFISCAL"), true));
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, "
                                   "DESMEMBRAMENTO) VALUES (:PK, :COD, :C, :C, 1)"),
                    {{QStringLiteral("PK"), chave},
                     {QStringLiteral("COD"), QStringLiteral("%1").arg(chave, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("C"), classificacao}});
    }
    m_classificacoes.insert(classificacao, chave);
    return chave;
}

// Returns the fiscal class key for the record's product. Grava calls it first and may create the
// product; Preenche's later call for the same code is then answered from m_produtos.
int TImportarNotaSaidaTXTHandle::ProdutoClassificacao(TLinha& linha)
{
    using namespace importarnotasaidatxt;
    const QString codigo = linha.Valor(2);
    if (m_produtos.contains(codigo))
        return m_produtos.value(codigo);
    int classificacao = 0;
    if (linha.ProdutoExiste) {
        // An existing product keeps its own class; a NULL class gives 0.
        classificacao = int(Primeiro(QStringLiteral("SELECT FK_CLASFISCAL FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                     {{QStringLiteral("P"), codigo}}));
    } else {
        classificacao = ChaveClassificacao(linha.Valor(5));
        // A new product's class comes from field 5, which may create a fiscal class.
        const int automacao = AutomacaoPadrao ? AutomacaoPadrao() : 0;
        // Group 1 is linked only when it exists; otherwise the group stays null.
        const bool temGrupo = Primeiro(QStringLiteral("SELECT 1 FROM FATGRUPOPROD WHERE PK_GRUPOPROD = 1"), {}) != 0;
        const QString unidade = linha.Valor(7);
        TKxConnection* conexao = GetDefaultConnection();
        // The unit in field 7 serves for sale, purchase and stock. The short description is the
        // first 120 characters of field 4. CST takes the first character of field 15, or "0" when
        // absent.
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEVENDA, "
                                   "FK_UNIDADECOMPRA, FK_UNIDADEESTOQUE, PRODATIVO, FORMABAIXA, DATACADASTRO, "
                                   "CONSTALISTAPRECOS, USOCONSUMO, SINC, FK_CLASFISCAL, GRUPOINVENTARIO, CST1DIGITO, "
                                   "PRODUTOSERVICO, QUANTIDADENEGAT, FK_GRUPOPROD, FK_AUTOMACAOMACRO) VALUES (:PK, :D, "
                                   ":DR, :U, :U, :U, '1', '1', CURRENT_DATE, '1', '0', '0', :CF, '1', :CST, 'P', '0', "
                                   ":G, :A)"),
                    {{QStringLiteral("PK"), codigo},
                     {QStringLiteral("D"), linha.Valor(4)},
                     {QStringLiteral("DR"), linha.Valor(4).left(120)},
                     {QStringLiteral("U"), unidade},
                     {QStringLiteral("CF"), classificacao},
                     {QStringLiteral("CST"), linha.Valor(15).left(1).isEmpty() ? QStringLiteral("0") : linha.Valor(15).left(1)},
                     {QStringLiteral("G"), temGrupo ? QVariant(1) : QVariant()},
                     {QStringLiteral("A"), automacao != 0 ? QVariant(automacao) : QVariant()}});
    }
    m_produtos.insert(codigo, classificacao);
    return classificacao;
}

void TImportarNotaSaidaTXTHandle::Preenche()
{
    using namespace importarnotasaidatxt;
    TKxConnection* conexao = GetDefaultConnection();
    // The operation Importa already checked is non-zero; it selects both the complement and each
    // item's automation.
    const qint64 operacao = m_nota->GetFieldAsInteger(TPedidoNota::fk_operNota);
    // The complement of the note's operation; its values stay empty when none.
    QVariantMap complemento;
    TKxDecimal totalNota;
    // Counts the items in advance so the item wait box can show progress.
    int itens = 0;
    for (const TLinha& linha : std::as_const(*m_linhas))
        if (linha.Tipo == QLatin1String("40"))
            ++itens;
    bool primeiroItem = true;
    for (TLinha& linha : *m_linhas) {
        try {
            if (linha.Tipo == QLatin1String("10")) {
                m_nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(Data(linha, 8, QString()), QTime()));
                const QVector<kxsql::TRow> achado = kxsql::Select(
                    conexao,
                    QStringLiteral("SELECT FIRST 1 FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, FK_MACRO, FK_MACROPESFISICA, "
                                   "FK_OPERFISICA, FK_CLASFISCAL FROM PEDIDONOTACOMPLEMENTO WHERE ATIVO = 1 AND "
                                   "FK_OPERNOTAFINALIDADE = :OP ORDER BY PK_PEDIDONOTACOMPLEMENTO"),
                    {{QStringLiteral("OP"), operacao}});
                // Cleared on every "10", so a second header with no active complement leaves later
                // records with no complement values.
                complemento.clear();
                if (!achado.isEmpty()) {
                    const QStringList nomes{QStringLiteral("CONDPAGTO"), QStringLiteral("OPERNOTA"),
                                            QStringLiteral("MACRO"),     QStringLiteral("MACROPF"),
                                            QStringLiteral("OPERFISICA"), QStringLiteral("CLASFISCAL")};
                    for (int i = 0; i < nomes.size(); ++i)
                        complemento.insert(nomes.at(i), achado.at(0).at(i));
                }
                // The text is taken untrimmed, so the 200-character cuts keep the file's own
                // spacing.
                const QString texto = linha.Ausente(13) ? QString() : linha.Campo(13);
                TPedidoNotaMensagem* mensagens = m_nota->GetMensagens();
                int ordem = 0;
                // ordem counts every chunk, blank ones too. For 450 characters with a blank middle
                // chunk, the messages get orders 1 and 3.
                for (int inicio = 0; inicio < texto.size(); inicio += 200) {
                    const QString pedaco = texto.mid(inicio, 200);
                    ++ordem;
                    if (pedaco.trimmed().isEmpty())
                        continue;
                    mensagens->Append();
                    mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, ordem);
                    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
                    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, pedaco);
                    mensagens->Post();
                }
            } else if (linha.Tipo == QLatin1String("30")) {
                m_nota->SetFieldAsInteger(TPedidoNota::fk_clifor, linha.CliFor);
                // The complement's condition fills only a note without one. A missing key gives an
                // invalid value and a NULL column a null one; neither is written.
                if (m_nota->GetFieldAsInteger(TPedidoNota::fk_condPagto) == 0 &&
                    !complemento.value(QStringLiteral("CONDPAGTO")).isNull() &&
                    complemento.value(QStringLiteral("CONDPAGTO")).isValid())
                    m_nota->SetFieldAsInteger(TPedidoNota::fk_condPagto,
                                              complemento.value(QStringLiteral("CONDPAGTO")).toLongLong());
                m_nota->SetFieldAsString(TPedidoNota::ConsumidorFinal, QStringLiteral("0"));
            } else if (linha.Tipo == QLatin1String("40")) {
                // The first item swaps the wait box for a counter sized to the number of items.
                if (primeiroItem) {
                    KxWaitHide();
                    KxWaitShow(QStringLiteral("Importando itens..."), itens);
                    primeiroItem = false;
                }
                const int classificacao = ProdutoClassificacao(linha);
                const qint64 cliFor = m_nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
                const QVector<kxsql::TRow> destinatario = kxsql::Select(
                    conexao,
                    QStringLiteral("SELECT C.TIPOPESSOA, (SELECT FIRST 1 E.FK_UF FROM ALLENDCLIFOR E WHERE "
                                   "E.FK_CLIFOR = C.PK_CLIFOR ORDER BY E.PK_ENDCLIFOR) FROM ALLCLIFOR C WHERE "
                                   "C.PK_CLIFOR = :C"),
                    {{QStringLiteral("C"), cliFor}});
                // A recipient that is not found counts as not a company and has an empty state, so
                // no automation can match it.
                const bool juridica =
                    !destinatario.isEmpty() && destinatario.at(0).at(0).toString() == QLatin1String("J");
                const QString uf = destinatario.isEmpty() ? QString() : destinatario.at(0).at(1).toString();
                // The product's fiscal automation for the recipient's state and the note's operation.
                const QVector<kxsql::TRow> automacao = kxsql::Select(
                    conexao,
                    QStringLiteral("SELECT FIRST 1 A.FK_OPERNOTA, A.FK_MACROPJ, A.FK_MACROPF FROM FATPRODUTO P JOIN "
                                   "FATAUTOMACAOMACROADJ A ON A.FK_AUTOMACAOMACRO = P.FK_AUTOMACAOMACRO WHERE "
                                   "P.PK_PRODUTO = :P AND A.FK_UFDESTINO = :UF AND A.FK_OPERNOTA = :OP "
                                   "ORDER BY A.PK_AUTOMACAOMACROADJ"),
                    {{QStringLiteral("P"), linha.Valor(2)}, {QStringLiteral("UF"), uf}, {QStringLiteral("OP"), operacao}});
                qint64 operacaoAchada = 0;
                QString formula;
                QVariant operFisica;
                // A matching automation with a positive operation supplies the operation, the
                // macro (PJ or PF by person type) and the macro's physical operation. Otherwise
                // all of these come from the complement.
                if (!automacao.isEmpty() && automacao.at(0).at(0).toLongLong() > 0) {
                    operacaoAchada = automacao.at(0).at(0).toLongLong();
                    formula = automacao.at(0).at(juridica ? 1 : 2).toString();
                    const QVector<kxsql::TRow> macro =
                        kxsql::Select(conexao, QStringLiteral("SELECT FK_OPERFISICA FROM FATMACRO WHERE PK_MACRO = :M"),
                                      {{QStringLiteral("M"), formula}});
                    if (!macro.isEmpty())
                        operFisica = macro.at(0).at(0);
                }
                TItemPedidoNota* item = m_nota->GetItems();
                item->Append();
                item->SetFieldAsString(TItemPedidoNota::fk_produto, linha.Valor(2));
                item->SetFieldAsString(TItemPedidoNota::descricaoRed, linha.Valor(4));
                const bool achou = operacaoAchada > 0;
                const QVariant operItem = achou ? QVariant(operacaoAchada) : complemento.value(QStringLiteral("OPERNOTA"));
                if (operItem.isValid() && !operItem.isNull())
                    item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, operItem.toLongLong());
                const QVariant macroItem =
                    achou ? QVariant(formula)
                          : complemento.value(juridica ? QStringLiteral("MACRO") : QStringLiteral("MACROPF"));
                if (macroItem.isValid() && !macroItem.isNull() && !macroItem.toString().isEmpty())
                    item->SetFieldAsString(TItemPedidoNota::fk_macro, macroItem.toString());
                const QVariant operFisicaItem = achou ? operFisica : complemento.value(QStringLiteral("OPERFISICA"));
                if (operFisicaItem.isValid() && !operFisicaItem.isNull())
                    item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, operFisicaItem.toLongLong());
                // With an automation match, the item takes the product's own class; otherwise the
                // complement's. A zero or missing class leaves the field untouched.
                const QVariant clasItem = achou ? QVariant(classificacao) : complemento.value(QStringLiteral("CLASFISCAL"));
                if (clasItem.isValid() && !clasItem.isNull() && clasItem.toLongLong() != 0)
                    item->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, clasItem.toLongLong());
                const TKxDecimal quantidade = RoundQuantity(NumeroObrigatorio(linha, 8, QString()));
                const TKxDecimal total = NumeroObrigatorio(linha, 10, QString());
                item->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
                // The price is derived from the rounded quantity, so that price times quantity
                // gives back the file's total.
                item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, PrecoUnitario(total, quantidade));
                TKxDecimal frete;
                // Freight is optional and beyond every required field; a missing or non-numeric
                // field 55 gives 0 instead of an error.
                if (!Numero(linha.Campo(55), &frete))
                    frete = TKxDecimal();
                item->SetFieldDecimal(TItemPedidoNota::VlrFrete, frete);
                item->Post();
                KxWaitStep();
            } else if (linha.Tipo == QLatin1String("50")) {
                const QString modo = linha.Valor(1);
                // Freight mode "0" becomes "1", "1" becomes "2", and anything else, empty
                // included, becomes "9".
                m_nota->SetFieldAsString(TPedidoNota::tipoFrete, modo == QLatin1String("0")   ? QStringLiteral("1")
                                                                 : modo == QLatin1String("1") ? QStringLiteral("2")
                                                                                              : QStringLiteral("9"));
                // A "50" with no carrier named leaves the note's carrier as it was.
                if (linha.CliFor != 0)
                    m_nota->SetFieldAsInteger(TNota::fk_transpNota, linha.CliFor);
                m_nota->SetFieldMoney(TNota::caracVolumes, NumeroOpcional(linha, 11, QString()));
                m_nota->SetFieldAsString(TNota::caracEspecie, linha.Valor(12));
                m_nota->SetFieldAsString(TNota::caracMarca, linha.Valor(13));
                m_nota->SetFieldAsString(TNota::caracNumero, linha.Valor(14));
                m_nota->SetFieldDecimal(TPedidoNota::pesoliquido, RoundQuantity(NumeroOpcional(linha, 15, QString())));
                m_nota->SetFieldDecimal(TPedidoNota::pesobruto, RoundQuantity(NumeroOpcional(linha, 16, QString())));
            } else if (linha.Tipo == QLatin1String("60")) {
                // Kept for the "70" records that follow, which VerificaLinha placed after a "60".
                totalNota = NumeroObrigatorio(linha, 5, QString());
            } else if (linha.Tipo == QLatin1String("70")) {
                // Each installment record reopens the wait box with its own message.
                KxWaitHide();
                KxWaitShow(QStringLiteral("Importando parcelas..."), 6);
                const TKxDecimal valor = NumeroObrigatorio(linha, 2, QString());
                if (valor.Sign() > 0) {
                    TPedidoNotaCondPagto* parcelas = m_nota->GetCondPagtoCustom();
                    parcelas->Append();
                    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, valor);
                    // The percentage is the value times 100 over the latest "60" total: 250 of
                    // 1000 gives 25.
                    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual,
                                              RoundValue((valor * TKxDecimal::FromInt(100)).Dividido(totalNota, 10)));
                    parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(Data(linha, 3, QString()), QTime()));
                    parcelas->Post();
                }
            }
        } catch (const EKxAbort&) {
            // Lets the abort through without adding a line number.
            throw;
        } catch (const EKxError& erro) {
            // Errors already built by Recusa carry their line; they pass through unchanged so the
            // text is not wrapped twice.
            if (erro.Message().contains(QStringLiteral("Verifique linha:")))
                throw;
            Recusa(linha, -1, erro.Message());
        }
    }
}

// A fresh handle per call, so its caches of parties, products and classes start empty each time.
void ImportaNotaSaidaTXT(TNotaSaida* nota, const QString& arquivo)
{
    TImportarNotaSaidaTXTHandle handle;
    handle.SetNota(nota);
    handle.SetArquivo(arquivo);
    handle.Importa();
}
