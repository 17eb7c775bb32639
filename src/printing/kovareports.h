#pragma once

#include "relatoriodocumento.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

#include <functional>
#include <memory>

class TKxClientDataSet;

// The program-wide report host. Reports are built in code and registered by
// name; a stored report name ("C:\Rel\RPS.sr", "Relatorios/Pedido.kr") is
// found by the base name of its file, case ignored, so no layout file is ever
// read. A run takes the shared host, loads a name, sets its variables ("PK"
// the key of the document) and shows the report or exports it as a PDF;
// the run ends with ResetInstance, so the next one starts afresh. The host
// also carries the system functions reports call.
class TKovaReports final {
public:
    // Builds the report's pages for the host's variables; raises to refuse.
    using TFabrica = std::function<TRelatorioDocumento(TKovaReports& host)>;

    static TKovaReports* GetInstance();
    static void ResetInstance();

    static void Registra(const QString& nome, const TFabrica& fabrica);
    static bool Registrado(const QString& path);
    static QStringList Nomes();
    // "C:\Rel\RPS.sr" gives "RPS".
    static QString NomeBase(const QString& path);

    // Takes the report of that base name; "-Relatório " + path + " não
    // disponível nesta instalação." when none is registered.
    void LoadFromFile(const QString& path);
    const QString& Nome() const { return m_nome; }
    void SetVariable(const QString& nome, const QVariant& valor) { m_variaveis.insert(nome.toUpper(), valor); }
    QVariant Variable(const QString& nome) const { return m_variaveis.value(nome.toUpper()); }

    // The pages of the loaded report, made anew (the last prepared ones cleared).
    TRelatorioDocumento PrepareReport();
    const TRelatorioDocumento& Preparado() const { return m_preparado; }
    // Prepares and hands the pages to the preview the printing screens install.
    void ShowReport();
    // Loads the file's report and shows it (no error for a name not found
    // when asked so: the host then shows nothing).
    void ShowReportFile(const QString& path);
    // Prepares the report and writes its pages as a PDF, no dialog.
    void ExportaPDF(const QString& fileName);

    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> PreviewHook;

    // The parameter rows a report's dialogs fill (CampoChave, CampoLista).
    TKxClientDataSet* QryParametros() const { return m_parametros.get(); }

    // --- system functions of the reports
    QString AddParamCombo(const QString& pk, const QString& nome);
    QString LimpaParam();
    static QString Usuario();
    static QString getEmpresa();
    static QString ValorExtenso(const QString& valor);
    static int DiasEntreDatas(const QString& data1, const QString& data2);
    static int MesesEntreDatas(const QString& data1, const QString& data2);
    static QDate AdicionaDias(const QString& data, int qtde);
    static QDate AdicionaMeses(const QString& data, int qtde);
    static QDate PrimeiroDiaMes(const QString& data);
    static QDate UltimoDiaMes(const QString& data);
    static QString R_Pad(const QString& texto1, int tamanho, const QString& texto2);
    static QString getSaldoProduto(const QString& produto, const QString& local, const QString& data);
    // The search dialogs, installed by the screens: the chosen rows' values.
    static QString getFrmConsulta(const QString& sql, const QString& campoRet);
    static QString getFrmConsultaMultSelect(const QString& sql, const QString& campoRet,
                                            const QString& tipoRetorno = QStringLiteral("I"));
    // Ticked values joined by ",", the last separator a blank; with "S" each
    // value in single quotes, as SQL quotes a text.
    static QString JuntaSelecao(const QStringList& valores, const QString& tipoRetorno);
    static std::function<QStringList(const QString& sql, const QString& campoRet, bool varios)> ConsultaHook;
    // Values the user typed in a report's dialog, kept in the user's own
    // settings under the report's name: "C" a text, "B" a Boolean.
    QString SalvaValorComponente(const QString& componente, const QString& tipo, const QVariant& valor);
    QVariant CarregaValorComponente(const QString& componente, const QString& tipo);
    bool SalvarPDF(const QString& arquivoDestino);
    // The settings file of the stored values; tests point it elsewhere.
    static QString& ArquivoValores();

    // A date in the program's short format; refused when it is none.
    static QDate LeData(const QString& texto);

private:
    TKovaReports();

    QString m_nome;
    QVariantHash m_variaveis;
    TRelatorioDocumento m_preparado;
    std::unique_ptr<TKxClientDataSet> m_parametros;
};

// The reports of the printing area on the host: "RPS" ("PK" the note).
void RegistraRelatoriosImpressao();
