# Precompiled headers: one header set per Qt level, compiled once and reused by
# every target of that level, so that no target parses the Qt headers per
# source. Header checks never use them (a header must compile on its own).
option(ZYL_PCH "Precompile the Qt headers each target uses" ON)

set(ZYL_PCH_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QEvent> <QFile> <QFileInfo> <QHash> <QList>
    <QMap> <QMetaType> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant>
    <functional> <map> <memory> <mutex> <string> <vector>)
set(ZYL_PCH_GUI ${ZYL_PCH_CORE} <QColor> <QIcon> <QImage> <QPixmap>)
set(ZYL_PCH_WIDGETS ${ZYL_PCH_GUI} <QApplication> <QWidget>)
set(ZYL_PCH_TESTS ${ZYL_PCH_WIDGETS} <gtest/gtest.h>)

# zyl_add_pch_provider(<level> <headers var> <link...>)
function(zyl_add_pch_provider level headers)
  set(source ${CMAKE_BINARY_DIR}/pch/${level}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Carries the precompiled headers of level ${level}.\n")
  endif()
  add_library(zyl_pch_${level} OBJECT ${source})
  set_target_properties(zyl_pch_${level} PROPERTIES AUTOMOC OFF)
  target_link_libraries(zyl_pch_${level} PRIVATE ${ARGN})
  target_precompile_headers(zyl_pch_${level} PRIVATE ${${headers}})
endfunction()

if(ZYL_PCH)
  zyl_add_pch_provider(core ZYL_PCH_CORE Qt5::Core)
  zyl_add_pch_provider(gui ZYL_PCH_GUI Qt5::Gui)
  zyl_add_pch_provider(widgets ZYL_PCH_WIDGETS Qt5::Widgets)
  if(ZYL_BUILD_TESTS)
    find_package(GTest REQUIRED)
    zyl_add_pch_provider(tests ZYL_PCH_TESTS Qt5::Widgets GTest::gtest)
  endif()
endif()

# zyl_use_pch(<target> <level>): level core, gui, widgets or tests.
function(zyl_use_pch target level)
  if(ZYL_PCH AND TARGET zyl_pch_${level})
    target_precompile_headers(${target} REUSE_FROM zyl_pch_${level})
  endif()
endfunction()

# The level a module needs from the Qt modules it names.
function(zyl_pch_level_for out)
  set(level core)
  if("Gui" IN_LIST ARGN)
    set(level gui)
  endif()
  if("Widgets" IN_LIST ARGN)
    set(level widgets)
  endif()
  set(${out} ${level} PARENT_SCOPE)
endfunction()
