#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TKxConnection;
class TKxDataSet;

// The report generator as the register screens see it: the report groups
// attached to a screen, the stored queries of a group, the reports folder, and
// the generator's dialogs, which the generator installs in Hooks when it is
// part of the program. A dialog whose hook is missing is refused with
// MsgIndisponivel.
class TGeradorRelatorio {
public:
    struct THooks {
        // "Consultas": the stored reports of these groups, to pick and run (modal).
        std::function<void(QWidget* owner, const QStringList& grupos)> SelQuery;
        // "Definir grupos de relatório" for a screen class (modal); the dialog
        // writes GRFORMGRP under the upper-case class name.
        std::function<void(QWidget* owner, const QString& className)> ConfigGruposRelat;
        // The query browser frame, made with owner and its own close button hidden.
        std::function<QWidget*(QWidget* owner)> CriaQueryBrowser;
        // Places the frame on the sheet, sized to it, in front.
        std::function<void(QWidget* browser, QWidget* sheet)> SetParentSheet;
        // The record whose non-null fields become the report's parameters.
        std::function<void(QWidget* browser, TKxDataSet* dataSet)> SetDataSet;
        // Runs the stored query of that key in the frame.
        std::function<void(QWidget* browser, const QString& queryKey)> ExecuteQuery;
        // Runs the stored query for the record and opens the e-mail send
        // with its pages (the sales and purchase orders' "e-mail").
        std::function<void(const QString& queryKey, TKxDataSet* record)> EnviaConsulta;
        // The report host: loads the template file, sets its "PK" variable,
        // shows the report (clearing the last one) and resets itself.
        std::function<void(const QString& fileName, const QString& pk)> ExibeModelo;
        // Whether the report host builds a report of that stored name in code,
        // so that no template file is needed.
        std::function<bool(const QString& path)> ModeloRegistrado;
        // Runs a stored report without showing the generator: parameter texts
        // "TABELA.COLUNA=valor", the files (element 0 the name pattern, the
        // pages made come back after it), whether the parameters are asked,
        // the output (0 none, 1 preview, 2 printer) and the print mode
        // (0 sheets, 1 HTML pages, 2 JPEG pages).
        std::function<void(const QString& consulta, const QStringList& parametros, QStringList& arquivos,
                           bool paraNosParametros, int modoSaida, int modoImpressao)>
            ExecutaConsulta;
    };
    static THooks Hooks;

    static const QString MsgIndisponivel;

    // Keys of the report groups attached to a screen class (compared upper case).
    static QStringList GruposDoFormulario(const QString& className, TKxConnection* connection = nullptr);
    // The stored queries of a group, columns ID and DESCRIP: those whose
    // category belongs to the group and those attached to it directly. Open.
    static std::unique_ptr<TKxDataSet> GroupQueries(const QString& groupKey, TKxConnection* connection = nullptr);
    // GRQUERY.DATA of a stored query; "" when there is no such row.
    static QString DadosConsulta(const QString& queryKey, TKxConnection* connection = nullptr);

    // The folder the report templates live in: "Relatorios" beside the
    // program when it is there, else in the user's data folder.
    static QString PastaRelatorios();
    // Tests point the folder elsewhere; "" restores the rule above.
    static void SetPastaRelatorios(const QString& folder);
    // The template file a stored query names, made absolute; refused unless it
    // is an existing file inside the reports folder. A name the report host
    // builds in code is accepted as it stands.
    static QString ResolveModelo(const QString& path);
};
