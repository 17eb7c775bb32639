/*
 * Reads product rows from a fixed layout file or a spreadsheet into a buffer, marks each row with
 * the problems found, and then writes the acceptable rows to the product register with their stock
 * locations and equivalents. Both readers fill TProdImpLinha rows and create missing units and
 * groups as they go through BuscaUnidade and BuscaGrupo, whose messages must be read right after
 * each call. Each reader ends by calling ValidaRegistros. GravaProdutos is the later step: it
 * blocks refused, invalid or non-tolerated rows, inserts the rest in mode "G", links equivalents
 * only after the whole pass, and writes the listed rows into a Windows-1252 log. m_codigos, the
 * upper-case cache of registered codes, is reloaded at the start of validation and of writing, and
 * it grows with each product written.
 */
#include "prodimphandle.h"

#include "kxcolformatlist.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"
#include "leitorplanilha.h"
#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace importacao;

namespace {

// Marks a row can carry after reading; later steps tell tolerated marks apart by the words
// UNIDADES and GRUPO PRODUTO inside them.
const QString kUnidadesNaoInformadas = QStringLiteral("IMPORTADO PORÉM UNIDADES NÃO INFORMADAS");
const QString kGrupoNaoInformado = QStringLiteral("GRUPO PRODUTO NÃO INFORMADO");
const QString kUnidadeNaoInformada = QStringLiteral("UNIDADE NÃO INFORMADA");
const QString kImportadoPorem = QStringLiteral("IMPORTADO PORÉM ");

// Tolerated marks: the row is written with them.
bool TemMarcaTolerada(const QString& mensagem)
{
    // Plain case-sensitive substring test: "IMPORTADO PORÉM GRUPO PRODUTO NÃO INFORMADO" passes,
    // while "ORIGEM DA MERCADORIA 9 INVÁLIDA" does not.
    return mensagem.contains(QLatin1String("UNIDADES")) || mensagem.contains(QLatin1String("GRUPO PRODUTO"));
}

// The log in Windows-1252 with CR LF; a character the code page lacks
// becomes "?": the log is for people and must never stop the import.
class TLogProdutos final {
public:
    explicit TLogProdutos(const QString& caminho)
        : m_arquivo(caminho)
    {
        // The previous log is removed as soon as the object is built, before any row is buffered;
        // nothing new reaches disk until Fecha.
        QFile::remove(caminho);
        Linha(QStringLiteral("CODIGO  PRODUTO") + QString(59, u' ') + QStringLiteral("INCONSISTÊNCIA"));
    }
    void Registra(const TProdImpLinha& l)
    {
        // One line per row: the code, six spaces, the short description passed through PadRight
        // with 60, six spaces, then the message.
        Linha(l.PK_PRODUTO + QString(6, u' ') + PadRight(l.DESCRICAORED, 60) + QString(6, u' ') + l.MENS_ERRO);
    }
    void Fecha()
    {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // open, a short write or a failed commit leaves no partial log and raises an error naming
        // the path.
        if (!m_arquivo.open(QIODevice::WriteOnly) || m_arquivo.write(m_bytes) != m_bytes.size() || !m_arquivo.commit())
            throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo de inconsistências \"%1\": %2")
                               .arg(QDir::toNativeSeparators(m_arquivo.fileName()), m_arquivo.errorString()));
    }

private:
    void Linha(const QString& texto)
    {
        for (QChar c : texto) {
            const int b = KxCp1252Byte(c.unicode());
            m_bytes.append(b < 0 || c == u'\r' || c == u'\n' ? '?' : char(b));
        }
        m_bytes.append("\r\n");
    }
    QSaveFile m_arquivo;
    QByteArray m_bytes;
};

// A whole-number cell: empty is 0; a fraction or a text is refused naming the cell.
qint64 InteiroCelula(const TLeitorPlanilha& planilha, int linha, int coluna)
{
    // Rounds to no decimals and compares with the unrounded cell: 7.00 gives 7 and passes, while
    // 2.5 differs from its rounded value and throws with row and column.
    const TKxDecimal d = planilha.Numero(linha, coluna).Rescaled(0);
    if (d != planilha.Numero(linha, coluna))
        throw EKxError(QStringLiteral("-A célula da linha %1, coluna %2, não é um número inteiro.").arg(linha).arg(coluna));
    return d.Units();
}

}  // namespace

QString TProdImpHandle::CaminhoLog()
{
    const QString pasta = QCoreApplication::applicationDirPath();
    const QFileInfo info(pasta);
    // The program's folder is used only when the path is non-empty, is a directory and is
    // writable; otherwise the per-user AppDataLocation is created and used.
    if (!pasta.isEmpty() && info.isDir() && info.isWritable())
        return QDir(pasta).filePath(QStringLiteral("ProdLog.TXT"));
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dados);
    return QDir(dados).filePath(QStringLiteral("ProdLog.TXT"));
}

int TProdImpHandle::ProdutoCadastrado(const QString& codigo)
{
    // Matches the trimmed upper-case code against UPPER(PK_PRODUTO), so " ab1 " finds AB1 or ab1;
    // an empty result answers 0. This makes one query per call, unlike the cached check used while
    // importing.
    const auto linhas = Consulta(QStringLiteral("SELECT COUNT(*) FROM FATPRODUTO WHERE UPPER(PK_PRODUTO) = :CODIGO"),
                                 {{QStringLiteral("CODIGO"), codigo.trimmed().toUpper()}});
    return linhas.isEmpty() ? 0 : linhas.first().value(0).toInt();
}

void TProdImpHandle::CarregaCodigos()
{
    m_codigos.clear();
    // Keys are trimmed and upper-cased, and values keep the stored spelling so links can use it;
    // two stored codes that become equal after that share one key, and the later row replaces the
    // earlier.
    for (const auto& l : Consulta(QStringLiteral("SELECT PK_PRODUTO FROM FATPRODUTO")))
        m_codigos.insert(l.value(0).toString().trimmed().toUpper(), l.value(0).toString());
}

bool TProdImpHandle::Cadastrado(const QString& codigo) const
{
    // Uses the same normalisation as the keys, so " ab1" matches a stored AB1; the answer reflects
    // the cache as last loaded plus the products written since.
    return m_codigos.contains(codigo.trimmed().toUpper());
}

QString TProdImpHandle::BuscaUnidade(const QString& codigo)
{
    // Cleared on every call, so MensagemUnidade must be read right after the call it concerns.
    MensagemUnidade.clear();
    // Trimmed, upper-cased and cut to five characters: " caixa12" looks up CAIXA.
    const QString unidade = codigo.trimmed().toUpper().left(5);
    const auto linhas = Consulta(
        QStringLiteral("SELECT PK_UNIDADEFISICA FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = :UNIDADE"),
        {{QStringLiteral("UNIDADE"), unidade}});
    if (!linhas.isEmpty())
        return linhas.first().value(0).toString();
    // Missing: the unit is created with factor 1 and the not-informed description, and the message
    // tells the caller it was created.
    Executa(QStringLiteral("INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES (:U, :D, 1)"),
            {{QStringLiteral("U"), unidade}, {QStringLiteral("D"), kUnidadeNaoInformada}});
    MensagemUnidade = kUnidadeNaoInformada;
    return unidade;
}

qint64 TProdImpHandle::BuscaGrupo(qint64 grupo)
{
    // Same pattern as BuscaUnidade: the message is cleared first and set only when the group had
    // to be created; the number passed in is answered either way, e.g. 12 gives 12 whether or not
    // group 12 existed.
    MensagemGrupo.clear();
    const auto linhas = Consulta(QStringLiteral("SELECT PK_GRUPOPROD FROM FATGRUPOPROD WHERE PK_GRUPOPROD = :G"),
                                 {{QStringLiteral("G"), grupo}});
    if (linhas.isEmpty()) {
        Executa(QStringLiteral("INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (:G, :D)"),
                {{QStringLiteral("G"), grupo}, {QStringLiteral("D"), kGrupoNaoInformado}});
        MensagemGrupo = kGrupoNaoInformado;
    }
    return grupo;
}

qint64 TProdImpHandle::BuscaFiltro(const QString& codigo, int tipo)
{
    // Among filters with this code and type, ORDER BY makes the lowest PK_FILTRO win; no match
    // answers 0.
    const auto linhas = Consulta(
        QStringLiteral("SELECT F.PK_FILTRO FROM ALLFILTRO F WHERE F.CODIGO = :C AND F.TIPO = :T ORDER BY F.PK_FILTRO"),
        {{QStringLiteral("C"), codigo}, {QStringLiteral("T"), tipo}});
    return linhas.isEmpty() ? 0 : linhas.first().value(0).toLongLong();
}

int TProdImpHandle::GrupoInventario(const QString& nome)
{
    // Only ASCII letters change case: accented letters must come in upper case.
    QString n = nome;
    // Example: "acabado" becomes ACABADO and answers 1, while "matéria-prima" becomes
    // MATéRIA-PRIMA and answers 0.
    for (QChar& c : n)
        if (c.unicode() < 128)
            c = c.toUpper();
    static const char* const kGrupos[] = {"ACABADO", "SEMI-ACABADO", "MATÉRIA-PRIMA", "EMBALAGENS",
                                          "INTERMEDIÁRIO", "REVENDA", "BENS DO ATIVO",
                                          "MATERIAIS DE USO E CONSUMO", "COMPONENTE", "SECUNDÁRO"};
    // Answers the 1-based position in the list, and 0 for any name not in it, the empty name
    // included.
    for (int i = 0; i < 10; ++i)
        if (n == QString::fromUtf8(kGrupos[i]))
            return i + 1;
    return 0;
}

// Values past the register's columns keep the row out, named, instead of
// failing the whole import at the server.
void TProdImpHandle::ConfereTamanhos(TProdImpLinha& l)
{
    // The entries hold references into the row, so the loop reads its current values without
    // copying them.
    const struct {
        const QString& valor;
        int largura;
        const char* nome;
    } campos[] = {{l.PK_PRODUTO, 30, "CÓDIGO"},
                  {l.DESCRICAO, 400, "DESCRIÇÃO"},
                  {l.CODIGOALTERNATIVO, 30, "CÓDIGO ALTERNATIVO"},
                  {l.PRODEQUIVALENTE1, 30, "PRODUTO EQUIVALENTE"},
                  {l.PRODEQUIVALENTE2, 30, "PRODUTO EQUIVALENTE"}};
    // Checked in order and stopped at the first overflow, so only one size message is kept, e.g. a
    // 35-character code gives "CÓDIGO COM MAIS DE 30 CARACTERES"; it replaces any mark set while
    // reading.
    for (const auto& c : campos) {
        if (c.valor.size() > c.largura) {
            l.Recusada = true;
            l.MENS_ERRO = QStringLiteral("%1 COM MAIS DE %2 CARACTERES").arg(QString::fromUtf8(c.nome)).arg(c.largura);
            return;
        }
    }
    // Reached only when every width fits; origins 0 to 8 pass, and 9 gives "ORIGEM DA MERCADORIA 9
    // INVÁLIDA".
    if (l.ORIGEMPRODUTO < 0 || l.ORIGEMPRODUTO > 8) {
        l.Recusada = true;
        l.MENS_ERRO = QStringLiteral("ORIGEM DA MERCADORIA %1 INVÁLIDA").arg(l.ORIGEMPRODUTO);
    }
}

void TProdImpHandle::LeArquivoLayout(const QString& arquivo, qint64 layout, qint64 grupoPadrao,
                                     TProdImpBufferHandle& buffer)
{
    {
        // The wait guard lives in its own block, so it closes before ValidaRegistros opens its
        // own.
        TKxWaitGuard espera(QStringLiteral("Aguarde carregando dados ... "), int(buffer.Linhas.size()));
        buffer.Linhas.clear();
        // The date comes from the database connection, once for the whole file.
        const QDate hoje = GetDefaultConnection()->DATE();
        // The callback runs once per record with the parsed fields, the record's length and the
        // layout's width.
        importacao::LeArquivoLayout(arquivo, layout, [&](TKxColFormatList& r, int tamanho, int largura) {
            auto tag = [&r](const char* nome) { return Tag(r, nome).trimmed(); };
            TProdImpLinha l;
            QString u;
            // The fallback unit is the last non-empty of sale, purchase and stock, so stock wins
            // over purchase and purchase wins over sale.
            for (const char* nome : {"#UNIDADEVENDA", "#UNIDADECOMPRA", "#UNIDADEESTOQUE"})
                if (!tag(nome).isEmpty())
                    u = tag(nome);
            if (u.isEmpty()) {
                u = BuscaUnidade(QStringLiteral("UN"));
                l.MENS_ERRO = kUnidadesNaoInformadas;
            }
            l.PK_PRODUTO = Corta(tag("#CODPRODUTO"), 60);
            // A missing or zero group takes grupoPadrao with the group mark; each mark set in this
            // callback overwrites the one before, so the row keeps only the last.
            const int grupo = TagInteiro(r, "#GRUPOPROD");
            if (grupo != 0) {
                l.FK_GRUPOPROD = BuscaGrupo(grupo);
                if (!MensagemGrupo.isEmpty())
                    l.MENS_ERRO = kImportadoPorem + MensagemGrupo;
            } else {
                l.MENS_ERRO = kImportadoPorem + kGrupoNaoInformado;
                l.FK_GRUPOPROD = grupoPadrao;
            }
            l.DATACADASTRO = hoje;
            if (!tag("#UNIDADEVENDA").isEmpty()) {
                // Only the sale unit's look-up message is copied into the row; the purchase, stock
                // and scale look-ups below may still create units.
                l.FK_UNIDADEVENDA = BuscaUnidade(tag("#UNIDADEVENDA"));
                if (!MensagemUnidade.isEmpty())
                    l.MENS_ERRO = kImportadoPorem + MensagemUnidade;
            } else {
                // Without a sale unit, the fallback is cut to five characters without a look-up.
                l.FK_UNIDADEVENDA = u.left(5);
            }
            l.FK_UNIDADECOMPRA = tag("#UNIDADECOMPRA").isEmpty() ? u.left(5) : BuscaUnidade(tag("#UNIDADECOMPRA"));
            l.FK_UNIDADEESTOQUE = tag("#UNIDADEESTOQUE").isEmpty() ? u.left(5) : BuscaUnidade(tag("#UNIDADEESTOQUE"));
            l.FK_UNIDADEBALANCA = tag("#UNIDADEBALANCA").isEmpty() ? u.left(5) : BuscaUnidade(tag("#UNIDADEBALANCA"));
            l.DESCRICAO = Corta(Tag(r, "#DESCRICAO").trimmed(), 1000);
            l.DESCRICAORED = !tag("#DESCRICAORED").isEmpty() ? Corta(tag("#DESCRICAORED"), 60) : l.DESCRICAO.left(60);
            l.FK_CLASFISCAL = TagInteiro(r, "#FK_CLASFISCAL");
            // Filters come from #FK_FILTRO1 to #FK_FILTRO6 as keys, with no look-up, unlike the
            // spreadsheet's filter codes.
            for (int i = 0; i < 6; ++i)
                l.FK_FILTRO[i] = TagInteiro(r, QStringLiteral("#FK_FILTRO%1").arg(i + 1).toLatin1().constData());
            l.OBSERVACOES = Corta(tag("#OBSERVACOES"), 500);
            l.FK_CLIFOR = TagInteiro(r, "#FK_CLIFOR");
            ConfereTamanhos(l);
            // Runs after the size and origin checks, so a record longer than the layout ends with
            // the length message.
            if (tamanho > largura) {
                l.Recusada = true;
                l.MENS_ERRO = MensagemTamanho(tamanho, largura);
            }
            buffer.Linhas.append(l);
            KxWaitStep();
        });
    }
    ValidaRegistros(buffer);
}

void TProdImpHandle::LeArquivoExcel(const QString& arquivo, TProdImpBufferHandle& buffer)
{
    // An old-format spreadsheet, or a file failing ConfereArquivo, is refused before the buffer is
    // cleared, so the previous rows survive that error.
    if (TipoArquivo(arquivo) == TTipoArquivo::PlanilhaAntiga)
        throw EKxError(QLatin1String(kXlsRecusado));
    ConfereArquivo(arquivo);
    buffer.Linhas.clear();
    const TLeitorPlanilha planilha(arquivo, true);
    const int total = planilha.QuantidadeLinhas();
    {
        TKxWaitGuard espera(QStringLiteral("Importando Itens..."), total);
        // Data starts at row 3; linha is declared outside the try so the handler can name the
        // failing row.
        int linha = 3;
        try {
            for (; linha <= total; ++linha) {
                auto texto = [&](int coluna) { return planilha.Texto(linha, coluna); };
                auto inteiro = [&](int coluna) { return InteiroCelula(planilha, linha, coluna); };
                // A row with an empty first column is skipped without any message.
                if (texto(1).isEmpty())
                    continue;
                TProdImpLinha l;
                // Columns: 1 code, 2 short description, 3 product or service, 4 description, 5 to
                // 7 stock, purchase and sale units, 8 group, 9 inventory group name, 10
                // alternative code, 11 and 12 maximum and minimum stock, 13 minimum-stock flag, 14
                // automation, 15 fiscal class, 16 origin, 17 notes, 18 and 19 equivalents, 20 to
                // 23 stock locations, 24 to 29 filter codes.
                l.PK_PRODUTO = Corta(texto(1), 60);
                l.PRODUTOSERVICO = Corta(texto(3), 1);
                l.DESCRICAO = Corta(texto(4), 1000);
                l.DESCRICAORED = texto(2).isEmpty() ? l.DESCRICAO.left(60) : Corta(texto(2), 60);
                // The group is read before the stock unit, so when both are created the unit's
                // mark replaces the group's.
                l.FK_GRUPOPROD = BuscaGrupo(inteiro(8));
                if (!MensagemGrupo.isEmpty())
                    l.MENS_ERRO = kImportadoPorem + MensagemGrupo;
                l.FK_UNIDADEESTOQUE = BuscaUnidade(texto(5));
                if (!MensagemUnidade.isEmpty())
                    l.MENS_ERRO = kImportadoPorem + MensagemUnidade;
                // Sale and purchase units fall back to the stock unit when empty; their look-up
                // messages are not copied.
                l.FK_UNIDADEVENDA = texto(7).isEmpty() ? l.FK_UNIDADEESTOQUE : BuscaUnidade(texto(7));
                l.FK_UNIDADECOMPRA = texto(6).isEmpty() ? l.FK_UNIDADEESTOQUE : BuscaUnidade(texto(6));
                // Here the scale unit is always the stock unit.
                l.FK_UNIDADEBALANCA = l.FK_UNIDADEESTOQUE;
                l.FK_CLASFISCAL = inteiro(15);
                l.OBSERVACOES = Corta(texto(17), 500);
                l.AUTOMACAOFISCAL = inteiro(14);
                l.ORIGEMPRODUTO = int(inteiro(16));
                l.GRUPOINVENTARIO = GrupoInventario(texto(9));
                l.CODIGOALTERNATIVO = Corta(texto(10), 60);
                l.ESTOQUEMINIMO = planilha.Numero(linha, 12);
                l.ESTOQUEMAXIMO = planilha.Numero(linha, 11);
                l.ENVIARMSGESTMIN = int(inteiro(13));
                for (int i = 0; i < 6; ++i)
                    l.FK_FILTRO[i] = BuscaFiltro(texto(24 + i), 11 + i);
                l.PRODEQUIVALENTE1 = Corta(texto(18), 60);
                l.PRODEQUIVALENTE2 = Corta(texto(19), 60);
                for (int i = 0; i < 4; ++i)
                    l.LOCALESTOQUE[i] = inteiro(20 + i);
                ConfereTamanhos(l);
                buffer.Linhas.append(l);
                KxWaitStep();
            }
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& e) {
            // The inner message loses its leading '-' and is wrapped with the row number, e.g. a
            // fraction in row 5 gives "-Ocorre um erro na importação.: A célula da linha 5, coluna
            // 8, não é um número inteiro.\r\nVerifique linha: 5".
            QString texto = e.Message();
            if (texto.startsWith(u'-'))
                texto.remove(0, 1);
            throw EKxError(QStringLiteral("-Ocorre um erro na importação.: ") + texto + QStringLiteral("\r\nVerifique linha: ") +
                           QString::number(linha));
        }
    }
    ValidaRegistros(buffer);
}

void TProdImpHandle::ValidaRegistros(TProdImpBufferHandle& buffer)
{
    TKxWaitGuard espera(QStringLiteral("Validando os dados ... "), int(buffer.Linhas.size()));
    // Reloads the code cache so rows are checked against the register as it stands now.
    CarregaCodigos();
    for (TProdImpLinha& l : buffer.Linhas) {
        QStringList problemas;
        // A non-empty code already registered is flagged; an empty code is flagged as Código
        // instead.
        if (!l.PK_PRODUTO.isEmpty() && Cadastrado(l.PK_PRODUTO))
            problemas << QStringLiteral("Produto cadastrado");
        if (l.PK_PRODUTO.isEmpty())
            problemas << QStringLiteral("Código");
        if (l.DESCRICAO.isEmpty())
            problemas << QStringLiteral("Descrição");
        const QString m = CompletaMensagem(problemas);
        // Invalida follows this validation alone, while a Recusada set during reading is kept.
        l.Invalida = !m.isEmpty();
        // A refused row keeps its reason with the findings appended; a row without a tolerated
        // mark has its message replaced by the findings, emptied when there are none; a tolerated
        // mark without findings is left as it is.
        if (l.Recusada) {
            if (!m.isEmpty())
                l.MENS_ERRO = Corta(l.MENS_ERRO + QStringLiteral(", ") + m, TProdImpBufferHandle::TamanhoMensagem);
        } else if (!TemMarcaTolerada(l.MENS_ERRO)) {
            l.MENS_ERRO = m;
        } else if (!m.isEmpty()) {
            // A missing code or description stays listed beside the unit or
            // group mark, and keeps the row out.
            l.MENS_ERRO = Corta(l.MENS_ERRO + QStringLiteral(", ") + m, TProdImpBufferHandle::TamanhoMensagem);
        }
        KxWaitStep();
    }
}

int TProdImpHandle::GravaProdutos(TProdImpBufferHandle& buffer)
{
    // Building the log removes the previous file, so every call rewrites it from the header.
    TLogProdutos log(ArquivoLog);
    Contagem = TImportacaoContagem();
    Contagem.Lidos = int(buffer.Linhas.size());
    // In any mode other than G, only the blocked rows are logged: nothing is written, importados
    // stays 0, and passing rows are counted in neither inconsistency total.
    const bool grava = Modo == QLatin1String("G");
    // The date written is the local clock's date, taken once for the whole run.
    const QDate hoje = QDate::currentDate();
    const qint64 empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    int importados = 0;
    // Reloaded again so the check sees products added since the validation step.
    CarregaCodigos();
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde, importando ..."), int(buffer.Linhas.size()));
        // Equivalents name products that may come later in the file: written
        // once every product is.
        struct TEquivalente {
            int linha;
            QString produto, equivalente;
        };
        QVector<TEquivalente> equivalentes;
        for (int i = 0; i < buffer.Linhas.size(); ++i) {
            TProdImpLinha& l = buffer.Linhas[i];
            l.Gravada = false;
            // A row is blocked when it is refused, invalid, or carries a message without a
            // tolerated mark.
            const bool bloqueada = l.Recusada || l.Invalida ||
                                   (!l.MENS_ERRO.isEmpty() && !TemMarcaTolerada(l.MENS_ERRO.trimmed()));
            // Registered also covers a product written earlier in this run, since each written
            // product joins the cache; in mode G a code repeated in the file is written once, and
            // its later rows are logged as "já cadastrado".
            if (bloqueada || Cadastrado(l.PK_PRODUTO)) {
                if (l.MENS_ERRO.isEmpty())
                    l.MENS_ERRO = QStringLiteral("já cadastrado");
                log.Registra(l);
                ++Contagem.NaoImportados;
                KxWaitStep();
                continue;
            }
            if (!grava) {
                KxWaitStep();
                continue;
            }
            // PRODUTOSERVICO comes from the handle, the origin and inventory group are sent as
            // text, any non-zero minimum-stock flag becomes "1", and the statement's literals fix
            // the remaining flags.
            QVariantMap v{{QStringLiteral("PK"), l.PK_PRODUTO},
                          {QStringLiteral("GRUPO"), l.FK_GRUPOPROD},
                          {QStringLiteral("PS"), ProdutoServico},
                          {QStringLiteral("DESCRICAO"), l.DESCRICAO},
                          {QStringLiteral("DESCRICAORED"), l.DESCRICAORED},
                          {QStringLiteral("DATA"), hoje},
                          {QStringLiteral("UV"), l.FK_UNIDADEVENDA},
                          {QStringLiteral("UC"), l.FK_UNIDADECOMPRA},
                          {QStringLiteral("UE"), l.FK_UNIDADEESTOQUE},
                          {QStringLiteral("CLAS"), ChaveOuNulo(l.FK_CLASFISCAL)},
                          {QStringLiteral("OBS"), TextoOuNulo(l.OBSERVACOES)},
                          {QStringLiteral("MACRO"), ChaveOuNulo(l.AUTOMACAOFISCAL)},
                          {QStringLiteral("CST"), QString::number(l.ORIGEMPRODUTO)},
                          {QStringLiteral("GI"), QString::number(l.GRUPOINVENTARIO)},
                          {QStringLiteral("ALT"), TextoOuNulo(l.CODIGOALTERNATIVO)},
                          {QStringLiteral("EMIN"), QVariant::fromValue(l.ESTOQUEMINIMO)},
                          {QStringLiteral("EMAX"), QVariant::fromValue(l.ESTOQUEMAXIMO)},
                          {QStringLiteral("MSG"), l.ENVIARMSGESTMIN != 0 ? QStringLiteral("1") : QStringLiteral("0")}};
            for (int f = 0; f < 6; ++f)
                v.insert(QStringLiteral("F%1").arg(f + 1), ChaveOuNulo(l.FK_FILTRO[f]));
            Executa(QStringLiteral(
                        "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_GRUPOPROD, PRODUTOSERVICO, FORMABAIXA, QUANTIDADENEGAT, "
                        "CONSTALISTAPRECOS, PRODATIVO, DESCRICAO, DESCRICAORED, DATACADASTRO, FK_UNIDADEVENDA, "
                        "FK_UNIDADECOMPRA, FK_UNIDADEESTOQUE, FK_CLASFISCAL, SINC, FK_FILTRO1, FK_FILTRO2, FK_FILTRO3, "
                        "FK_FILTRO4, FK_FILTRO5, FK_FILTRO6, OBSERVACOES, FK_AUTOMACAOMACRO, USOCONSUMO, CST1DIGITO, "
                        "GRUPOINVENTARIO, CODIGOALTERNATIVO, ESTOQUEMIN, ESTOQUEMAX, BLOQUEIAMSGESTQMINIMO) VALUES "
                        "(:PK, :GRUPO, :PS, '1', '0', '0', '1', :DESCRICAO, :DESCRICAORED, :DATA, :UV, :UC, :UE, :CLAS, "
                        "'0', :F1, :F2, :F3, :F4, :F5, :F6, :OBS, :MACRO, '0', :CST, :GI, :ALT, :EMIN, :EMAX, :MSG)"),
                    v);
            // Equivalents are only queued here, with the row index, so a missing one can be noted
            // on that row later.
            for (const QString& e : {l.PRODEQUIVALENTE1, l.PRODEQUIVALENTE2})
                if (!e.isEmpty())
                    equivalentes.append({i, l.PK_PRODUTO, e});
            // The default goes to the first location that exists, not the first one listed: with
            // locations 0, 99 (missing), 3 and 4, zero is skipped, 99 is noted, 3 becomes the
            // default and 4 does not.
            bool primeiro = true;
            for (qint64 local : l.LOCALESTOQUE) {
                if (local <= 0)
                    continue;
                const bool existe = !Consulta(QStringLiteral("SELECT 1 FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :L"),
                                              {{QStringLiteral("L"), local}})
                                         .isEmpty();
                if (!existe) {
                    // The note is appended after ", ", or starts with IMPORTADO PORÉM on an empty
                    // message, and the whole is cut to TamanhoMensagem, 250 characters.
                    l.MENS_ERRO = Corta((l.MENS_ERRO.isEmpty() ? kImportadoPorem
                                                               : l.MENS_ERRO + QStringLiteral(", ")) +
                                            QStringLiteral("LOCAL DE ESTOQUE %1 NÃO CADASTRADO").arg(local),
                                        TProdImpBufferHandle::TamanhoMensagem);
                    continue;
                }
                Executa(QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                       "FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO) VALUES (:K, :P, :E, :L, :D, '1')"),
                        {{QStringLiteral("K"), NovaChave(QStringLiteral("FATPRODLOCALEST"))},
                         {QStringLiteral("P"), l.PK_PRODUTO},
                         {QStringLiteral("E"), empresa},
                         {QStringLiteral("L"), local},
                         {QStringLiteral("D"), primeiro ? QStringLiteral("1") : QStringLiteral("0")}});
                primeiro = false;
            }
            // The row counts as written even when a location was missing.
            l.Gravada = true;
            // Joins the cache under its normalised code, so later rows and the equivalents pass
            // can see it.
            m_codigos.insert(l.PK_PRODUTO.trimmed().toUpper(), l.PK_PRODUTO);
            ++importados;
            KxWaitStep();
        }
        for (const TEquivalente& e : equivalentes) {
            TProdImpLinha& l = buffer.Linhas[e.linha];
            // The look-up uses the normalised equivalent but links to the stored spelling, so
            // "ab1" links to a product stored as AB1.
            const auto achado = m_codigos.constFind(e.equivalente.trimmed().toUpper());
            // An equivalent that is neither registered nor written in this run leaves a note and
            // no link, and the row stays written.
            if (achado == m_codigos.constEnd()) {
                l.MENS_ERRO = Corta((l.MENS_ERRO.isEmpty() ? kImportadoPorem : l.MENS_ERRO + QStringLiteral(", ")) +
                                        QStringLiteral("EQUIVALENTE %1 NÃO CADASTRADO").arg(e.equivalente),
                                    TProdImpBufferHandle::TamanhoMensagem);
                continue;
            }
            Executa(QStringLiteral("INSERT INTO PRODUTOLINKEQUIVALENTE (PK_PRODUTOLINKEQUIVALENTE, FK_PRODUTO, "
                                   "FK_PRODUTOEQUIVALENTE) VALUES (:K, :P, :E)"),
                    {{QStringLiteral("K"), NovaChave(QStringLiteral("PRODUTOLINKEQUIVALENTE"))},
                     {QStringLiteral("P"), e.produto},
                     {QStringLiteral("E"), achado.value()}});
        }
        // Counted once the equivalents are known: a missing one is a tolerated gap.
        for (TProdImpLinha& l : buffer.Linhas) {
            if (!l.Gravada)
                continue;
            // A written row with any message, tolerated marks included, is logged and counted as
            // imported with an inconsistency.
            if (l.MENS_ERRO.isEmpty()) {
                ++Contagem.SemInconsistencia;
            } else {
                log.Registra(l);
                ++Contagem.ComInconsistencia;
            }
        }
    }
    // The log reaches disk only here, after the inserts have run; a failure to save it throws at
    // that point.
    log.Fecha();
    return importados;
}
