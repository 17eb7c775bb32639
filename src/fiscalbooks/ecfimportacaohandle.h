#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TECFImportacaoBufferHandle;
class TKxFormatText;

// Imports one fiscal-printer day file (extension ECF): reads it into the
// buffer, refuses it whole when a machine is not registered, a day was
// imported before or the trailer's counts do not match, and otherwise stores
// one ECF row per day record and one ECFFISCAL row per rate line that follows
// it. ImportaArquivos runs a list of files, each in one transaction: an
// imported file is renamed to ".BCK" once its rows are committed; a refused
// one keeps its name and gets a ".LOG" beside it.
class TECFImportacaoHandle final {
public:
    TECFImportacaoHandle(const QString& arquivo, TECFImportacaoBufferHandle& buffer);
    ~TECFImportacaoHandle();

    // The five record layouts of the day file on the fixed-width engine.
    static std::unique_ptr<TKxFormatText> CriaLayout();
    // Reads the file into the (emptied) buffer and validates it.
    void Importa();
    void ValidaDados();
    // Stores the buffer; the caller's transaction commits it.
    void GravaDados();
    bool CarregaConfiguracao(const QString& mfd);
    int GetNumeroMaquina(const QString& mfd);
    bool NaoImportado(const QString& mfd, qint64 coo);

    // The log's text as the refused file's ".LOG" holds it.
    QByteArray TextoLog() const;

    // The day files of a folder, ".ECF" in any letter case, by name.
    static QStringList ListaArquivos(const QString& pasta);
    // Imports the files in order and gives the text the screen shows at the end.
    static QString ImportaArquivos(const QStringList& arquivos);
    // The path with its last three characters replaced ("X.ECF" -> "X.BCK").
    static QString TrocaExtensao(const QString& arquivo, const QString& extensao);

    // For tests: called after the rows are stored, before the commit.
    static void (*AntesDoCommit)();

private:
    QString m_arquivo;
    TECFImportacaoBufferHandle& m_buffer;
    int m_empresa = 0;
    QString m_cfop;
    QString m_cfopSubst;
};
