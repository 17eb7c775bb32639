/*
 * Shared helpers for the import screens. They check a file before reading and choose how to read
 * it by suffix. They read a fixed-width file line by line through an EDI layout, passing each
 * line's record and width to a callback. Thin wrappers run SQL on the default connection, and
 * there are helpers for new keys, for a whole import in one transaction, and for a savepoint that
 * undoes its rows unless released.
 */
#include "importacaolayout.h"

#include "edilayoutloadhandle.h"
#include "kxcolformatlist.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxformattext.h"
#include "kxrowkeyscope.h"
#include "kxsql.h"

#include <QFileInfo>

#include <algorithm>

namespace importacao {

const char* const kXlsRecusado =
    "-Planilhas no formato antigo (.xls) não são lidas: salve o arquivo como .xlsx e importe-o novamente.";

QString CompletaMensagem(const QStringList& problemas)
{
    // Blank problems give an empty message. " em branco." is added unless the text is a single
    // "cadastrado/cadastrada" problem. Example: "CNPJ" gives "CNPJ em branco.", and "Produto não
    // cadastrado" stays as it is. Any comma, even inside one problem, adds the suffix.
    QString m = problemas.join(QStringLiteral(", "));
    if (m.trimmed().isEmpty())
        return QString();
    const bool cadastrado = m.contains(QLatin1String("cadastrado")) || m.contains(QLatin1String("cadastrada"));
    if (!cadastrado || m.contains(u','))
        m += QStringLiteral(" em branco.");
    return m;
}

TTipoArquivo TipoArquivo(const QString& arquivo)
{
    // The suffix is compared in lower case. Any other suffix, or none, is read through a layout.
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    if (sufixo == QLatin1String("xlsx") || sufixo == QLatin1String("csv"))
        return TTipoArquivo::Planilha;
    if (sufixo == QLatin1String("xls"))
        return TTipoArquivo::PlanilhaAntiga;
    return TTipoArquivo::Layout;
}

void ConfereArquivo(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    // An empty name, a missing path or a directory is refused before the size is checked.
    if (arquivo.trimmed().isEmpty() || !info.exists() || !info.isFile())
        throw EKxError(QStringLiteral("-Arquivo não localizado ou não informado."));
    if (info.size() > kMaximoBytes)
        throw EKxError(QStringLiteral("-O arquivo \"%1\" tem %2 bytes; a importação lê arquivos de até %3 bytes.")
                           .arg(info.fileName())
                           .arg(info.size())
                           .arg(kMaximoBytes));
}

QString MensagemTamanho(int tamanho, int largura)
{
    return QStringLiteral("LINHA COM %1 POSIÇÕES; O LAYOUT TEM %2").arg(tamanho).arg(largura);
}

void LeArquivoLayout(const QString& arquivo, qint64 layout,
                     const std::function<void(TKxColFormatList& registro, int tamanho, int largura)>& linha)
{
    ConfereArquivo(arquivo);
    TKxFormatText formato;
    TEdiLayoutLoadHandle::Carrega(formato, QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :PK"),
                                  {{QStringLiteral("PK"), layout}});
    TKxColFormatList* registro = formato.GetRegistro(0);
    if (!registro)
        throw EKxError(QStringLiteral("-O layout %1 não tem nenhuma linha definida.").arg(layout));
    // The width is the furthest end of any column or the layout's declared line size, whichever is
    // greater.
    int largura = 0;
    for (int i = 0; i < registro->Count(); ++i)
        largura = std::max(largura, registro->GetCol(i)->Fim);
    largura = std::max(largura, formato.TamLinha);
    // What a line holds past the layout: blanks that pad it are fine, text
    // there means the file was cut by another layout.
    TKxColFormat* alem = registro->AddCol(QStringLiteral("#KOVA_ALEM_DO_LAYOUT"), QStringLiteral("C"), largura + 1,
                                          TKxColFormat::MaxPosicao);
    const QFileInfo info(arquivo);
    formato.Diretorio = info.absolutePath() + u'/';
    formato.NomeArquivo = info.fileName();
    formato.AbreArquivo();
    try {
        int lidas = 0;
        while (!formato.Eof()) {
            formato.LeLinhaRegistro(0);
            // The count is checked after reading, so the first line past kMaximoLinhas throws.
            if (++lidas > kMaximoLinhas)
                throw EKxError(QStringLiteral("-O arquivo tem mais de %1 linhas; divida-o para importar.").arg(kMaximoLinhas));
            const bool sobra = !alem->AsString().trimmed().isEmpty();
            // With only blanks past the layout the size is capped at the width, so padding is not
            // reported. Example: width 100 and a 120-character line give 100 when columns 101–120
            // are blank and 120 when they hold text.
            linha(*registro, sobra ? formato.TamUltimaLinha : std::min(formato.TamUltimaLinha, largura), largura);
        }
    } catch (...) {
        // Reading is closed on any exception before it propagates, and after the loop on a normal
        // end.
        formato.FechaLeitura();
        throw;
    }
    formato.FechaLeitura();
}

QString Tag(TKxColFormatList& registro, const char* tag)
{
    return registro.ColByName(QLatin1String(tag))->AsString();
}

int TagInteiro(TKxColFormatList& registro, const char* tag)
{
    return registro.ColByName(QLatin1String(tag))->AsInteger();
}

bool Branco(const QString& texto)
{
    return texto.trimmed().isEmpty();
}

QVariant ChaveOuNulo(qint64 chave)
{
    // Zero or negative keys become SQL null.
    return chave > 0 ? QVariant(chave) : QVariant();
}

QVariant TextoOuNulo(const QString& texto)
{
    // Only an empty string becomes null; a string of blanks is kept as text.
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

QString Flag(bool valor)
{
    return valor ? QStringLiteral("1") : QStringLiteral("0");
}

QString Corta(const QString& texto, int tamanho)
{
    return texto.left(tamanho);
}

QVector<QVector<QVariant>> Consulta(const QString& sql, const QVariantMap& valores)
{
    return kxsql::Select(GetDefaultConnection(), sql, valores);
}

void Executa(const QString& sql, const QVariantMap& valores)
{
    kxsql::Exec(GetDefaultConnection(), sql, valores);
}

qint64 NovaChave(const QString& tabela)
{
    // The keys of new rows: taken from a block reserved ahead.
    const TKxRowKeyScope linha;
    return GetDefaultConnection()->NextID(tabela, true);
}

void ImportaEmTransacao(const std::function<void()>& grava)
{
    // Commit runs only when grava returns normally. An exception leaves the transaction
    // uncommitted for the guard to handle.
    TKxTransacao tx(GetDefaultConnection());
    grava();
    tx.Commit();
}

TPontoSalvamento::TPontoSalvamento(const char* nome)
    : m_nome(QLatin1String(nome))
{
    // The name goes into the SQL as it stands, so it must be a valid savepoint name. The savepoint
    // is created at construction and undone in the destructor unless Libera ran.
    Executa(QStringLiteral("SAVEPOINT ") + m_nome);
}

TPontoSalvamento::~TPontoSalvamento()
{
    if (!m_aberto)
        return;
    try {
        Executa(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_nome);
    } catch (const EKxError&) {
        // The transaction itself is lost then; its rollback undoes the row too.
    }
}

void TPontoSalvamento::Libera()
{
    if (!m_aberto)
        return;
    // The flag is cleared before the release runs, so the destructor does not roll back even if
    // the release throws.
    m_aberto = false;
    Executa(QStringLiteral("RELEASE SAVEPOINT ") + m_nome + QStringLiteral(" ONLY"));
}

}  // namespace importacao
