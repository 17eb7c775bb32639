#pragma once

#include "kxcodetables.h"
#include "kxcolformatlist.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TKxClientDataSet;

// The engine of the line-oriented exchange files (bank remittance and return,
// supplier payment, fiscal and accounting releases, EDI): record layouts made of
// fixed-position columns, written and read one line per record. Files are one
// byte per position in Windows-1252 with CR LF line ends, never UTF-8.
//
// Layouts are built in code (AddRegistro, AddCol) or from a stored definition
// (SetDefinicao, AplicaDefinicao), which also brings the code tables and rules
// the areas ask about (DescricaoCodigo, CodigoNaRegra, RegistroNaRegra).
//
// Writing: CriaArquivo; per line ResetConstantes, fill the columns through
// ColByName, GravaRegistro; FechaArquivo. Reading: AbreArquivo; while not Eof,
// LeRegistro and read the columns; FechaLeitura. One file is open at a time;
// the engine flushes and closes it when freed.
//
// A file being written lives under a temporary name beside its own and takes
// its name only when closed whole (FechaArquivo, opening another file, or
// freeing the engine in the ordinary course). A write the disk refuses, or an
// exception that unwinds past the engine while it writes, removes it: no half
// file is ever left under the real name.
class TKxFormatText {
public:
    TKxFormatText();
    ~TKxFormatText();
    TKxFormatText(const TKxFormatText&) = delete;
    TKxFormatText& operator=(const TKxFormatText&) = delete;

    // --- settings
    int TamLinha = 400;
    QString FormatoNomArq = QStringLiteral("AAMMDDSS");
    QString FormatoData = QStringLiteral("DDMMAA");     // "A" reads as "Y"
    QString FormatoHora = QStringLiteral("HHMM");
    QString ExtArq = QStringLiteral(".txt");
    bool ZerosEsquerda = true;
    bool& PreencheZeros = ZerosEsquerda;                // the name some callers use
    QString SeparadorDecimal;                           // "N" none (empty too), "P" point, "V" comma
    QString Diretorio;                                  // empty: the current folder
    int Sequencia = 0;
    QString NomeArquivo;
    int TamUltimaLinha = 0;
    QString Separador;                                  // not empty: delimited lines
    bool SeparadorNasPontas = false;

    std::function<void(TKxFormatText*)> OnTabelasCarregadas;
    std::function<void(TKxFormatText*)> OnDefinicaoAplicada;

    // --- record layouts
    TKxColFormatList* AddRegistro(const QString& nome);
    TKxColFormatList* Registro(const QString& nome) const;
    int IndexOfRegistro(const QString& nome) const;
    TKxColFormatList* GetRegistro(int index) const;
    int RegistroCount() const { return int(m_registros.size()); }

    // --- writing
    // Builds NomeArquivo from FormatoNomArq when it is empty, then creates (or
    // overwrites) Diretorio + NomeArquivo. An open file is closed first.
    void CriaArquivo();
    void GravaRegistro(const QString& nome);
    // One line made of several record layouts laid over each other, in order.
    void GravaRegistros(const QStringList& nomes);
    void FechaArquivo();
    // Drops the file being written (nothing happens to a file being read).
    void DescartaArquivo() noexcept;

    // --- reading
    void AbreArquivo();
    // Reads the next line and recognises its record layout by the text at the
    // column `colunaTipo` (with the text of `colunaTipo2` appended when given);
    // fills that layout and returns its name, or empty when none matched.
    QString LeRegistro(const QString& colunaTipo, const QString& colunaTipo2 = QString());
    // Reads the next line into the record layout at `index` (when there is one).
    void LeLinhaRegistro(int index);
    bool Eof();
    void FechaLeitura() { FechaArquivo(); }

    // FormatoNomArq with the workstation's date and Sequencia: "AAMMDDSS" on
    // 12/12/2026 with sequence 7 gives "26121207", then "." + ExtArq.
    void GeraNomeArquivo();
    // Diretorio + NomeArquivo as CriaArquivo and AbreArquivo use it.
    QString CaminhoArquivo() const;
    // TamLinha as lines are built (0 when below it); throws EKxError past
    // TKxColFormat::MaxPosicao.
    int LarguraLinha() const;

    // --- layout definitions
    // General information (one row) and the columns of every kind of line.
    TKxClientDataSet* InfoGeral() const { return m_infoGeral.get(); }
    TKxClientDataSet* Colunas() const { return m_colunas.get(); }
    void CriaTabelasDefinicao();
    void SetDefinicao(const QString& texto);
    QString GetDefinicao() const;
    // Settings, code tables and record layouts from the loaded definition. A date
    // or time column too short for the definition's format is refused.
    void AplicaDefinicao();
    // False, with Colunas left on the row, when a visible row of Colunas starts at
    // or before the end of the row before it.
    bool ValidaSobreposicao();
    bool VerificaSobreposicao() { return ValidaSobreposicao(); }

    // --- code tables and rules
    void CarregaTabelas(const QString& texto);
    void LimpaTabelas() { m_tabelas.Limpa(); }
    const TKxCodeTables& Tabelas() const { return m_tabelas; }
    QString DescricaoCodigo(const QString& tabela, const QString& codigo) const
    {
        return m_tabelas.DescricaoCodigo(tabela, codigo);
    }
    bool ExisteTabela(const QString& tabela) const { return m_tabelas.ExisteTabela(tabela); }
    QString ItensTabela(const QString& tabela) const { return m_tabelas.ItensTabela(tabela); }
    QString ChavesTabela(const QString& tabela) const { return m_tabelas.ChavesTabela(tabela); }
    QString ListaDescricoes(const QString& tabela) const { return ItensTabela(tabela); }
    QString ListaCodigos(const QString& tabela) const { return ChavesTabela(tabela); }
    bool CodigoNaRegra(const QString& regra, const QString& valor) const
    {
        return m_tabelas.CodigoNaRegra(regra, valor);
    }
    // True when, for a table the rule lists, the record's column of that name
    // holds one of the rule's codes.
    bool RegistroNaRegra(const QString& regra, const QString& registro) const;

private:
    enum TModo { mdFechado, mdEscrita, mdLeitura };

    void AbreModo(TModo modo);
    void EscreveLinha(QStringView linha);
    void Descarrega();
    bool LeProximaLinha();
    QString LinhaDelimitada(TKxColFormatList* registro) const;
    TKxColFormatList* RegistroExistente(const QString& nome) const;
    [[noreturn]] void ErroArquivo(const QString& acao) const;
    void FechaSemErro() noexcept;

    std::vector<std::unique_ptr<TKxColFormatList>> m_registros;
    TKxCodeTables m_tabelas;
    std::unique_ptr<TKxClientDataSet> m_infoGeral;
    std::unique_ptr<TKxClientDataSet> m_colunas;

    QFile m_arquivo;                        // the file being read
    std::unique_ptr<QSaveFile> m_gravacao;  // the file being written, under its temporary name
    int m_excecoesAoCriar = 0;              // exceptions in flight when the file was created
    TModo m_modo = mdFechado;
    QString m_caminho;
    QByteArray m_buffer;     // bytes waiting to be written, or read and not yet taken
    qsizetype m_posBuffer = 0;
    bool m_fimArquivo = false;
    QString m_linha;         // line being built or last line read
    QByteArray m_bytesLinha;
};
