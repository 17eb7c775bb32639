#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

class TKxColFormatList;

// The four counts of an import's finish page.
struct TImportacaoContagem {
    int Lidos = 0;               // rows of the buffer (lines read)
    int SemInconsistencia = 0;   // written as they came
    int ComInconsistencia = 0;   // written with a tolerated problem
    int NaoImportados = 0;       // kept out
};

// The staged frame shared by the product, client and contact imports: a file
// cut by the first record of a stored EDI layout, read whole into a buffer,
// validated, listed and only then written in one transaction.
namespace importacao {

// The largest file an import reads and the most lines it keeps: outside files
// are refused plainly before they fill the memory.
constexpr qint64 kMaximoBytes = 64 * 1024 * 1024;
constexpr int kMaximoLinhas = 200000;

// The validation message from the problems found, in order: joined by ", ",
// and completed with " em branco." when they are missing values (none holds
// "cadastrado"/"cadastrada"), or when a "cadastrado" comes with others.
QString CompletaMensagem(const QStringList& problemas);

// How a file is read by the product import: by its extension alone, not by a
// folder's name. ".xlsx" and ".csv" are spreadsheets; ".xls" is refused.
enum class TTipoArquivo { Layout, Planilha, PlanilhaAntiga };
TTipoArquivo TipoArquivo(const QString& arquivo);
extern const char* const kXlsRecusado;

// The file must exist (and not be a folder) and fit the limits above;
// otherwise a "-" refusal.
void ConfereArquivo(const QString& arquivo);

// Loads the layout `layout` and calls `linha` for every line of the file with
// the layout's first record filled; `largura` is the record's width (the end
// of its last column, or the layout's line width) and `tamanho` the line's
// length, counted past that width only when text stands there (blanks that
// pad a line do not count). The file is closed however the reading ends.
void LeArquivoLayout(const QString& arquivo, qint64 layout,
                     const std::function<void(TKxColFormatList& registro, int tamanho, int largura)>& linha);

// The message of a line longer than its layout (a file of another layout).
QString MensagemTamanho(int tamanho, int largura);

// A tag's text as the engine holds it (empty when the layout lacks it).
QString Tag(TKxColFormatList& registro, const char* tag);
// The trimmed tag as a whole number; 0 when it is not one.
int TagInteiro(TKxColFormatList& registro, const char* tag);
bool Branco(const QString& texto);
// Values for the statements: a key of 0 or less and an empty text are null;
// a flag is "1" or "0".
QVariant ChaveOuNulo(qint64 chave);
QVariant TextoOuNulo(const QString& texto);
QString Flag(bool valor);
// The text cut to a buffer column's size.
QString Corta(const QString& texto, int tamanho);

// One statement with ":NAME" values on the default connection (inside the
// open transaction when there is one).
QVector<QVector<QVariant>> Consulta(const QString& sql, const QVariantMap& valores = {});
void Executa(const QString& sql, const QVariantMap& valores = {});
qint64 NovaChave(const QString& tabela);

// The import step of a screen: `grava` runs inside one transaction of the
// default connection, committed when it returns and rolled back whole when
// it raises (the error then goes on to the caller).
void ImportaEmTransacao(const std::function<void()>& grava);

// A savepoint of the open transaction: a row's writes undone together when
// the guard is left without Libera.
class TPontoSalvamento final {
public:
    explicit TPontoSalvamento(const char* nome);
    ~TPontoSalvamento();
    TPontoSalvamento(const TPontoSalvamento&) = delete;
    TPontoSalvamento& operator=(const TPontoSalvamento&) = delete;
    void Libera();

private:
    QString m_nome;
    bool m_aberto = true;
};

}  // namespace importacao
