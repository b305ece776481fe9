/*
 * Holds the XML texts the editor tests open, as inline constants so that every test file including
 * the header shares one definition. mainConfig and threeItems are configurations for mainSchema's
 * config root. Tests find their tree items by the labels that the schema's ${...} patterns give
 * them, such as Item /usr or Config T.
 */
#pragma once

// The schema most editor tests open: a root with a sequence of items, a strict pair below it,
// templates, and every kind of property control.
inline const char* const mainSchema = R"(<schema root-set="root">
  <node name="config" children="sequence" child-set="items" expand="true"
        label="Config ${title}" caption="Main\nsettings" comment="About ${title}:\tall"
        window-caption="Settings ${VERSION} \n" tooltip="Root tip"
        new-node-creation-label="&lt;Add item&gt;">
    <in set="root"/>
    <property name="title" label="Title" optional="true" comment="Tip\nof title"/>
    <property name="port" label="Port" type="integer" constraint="[1;65535]"/>
    <separator/>
    <property name="secret" label="Secret" ignore="true"/>
    <action name="test_email" label="Send test" comment="Sends\na test"/>
  </node>
  <node name="item" label="Item ${dir}" new-item-label="Plain item" comment="Item comment\t${dir}"
        new-node-creation-label="unused" new-item-tooltip="unused">
    <in set="items"/>
    <property name="dir" label="Directory" type="fs:directory" optional="true"/>
    <property name="file" label="File" type="fs:file" optional="true" pattern="Logs|*.log"/>
    <property name="count" label="Count" type="integer" optional="true" creation-value="5"/>
  </node>
  <node name="pair" label="Pair" children="strict-sequence" new-item-tooltip="Never used"
        suppress-replacement="true">
    <in set="items"/>
    <child from-set="left"/>
    <child from-set="right"/>
  </node>
  <node name="leaf" label="Leaf ${n}">
    <in set="left"/><in set="right"/>
    <property name="n" label="N" creation-value="new"/>
  </node>
  <node name="group" label="Group" children="sequence" child-set="items" tooltip="Group tip"
        new-item-tooltip="Add\nhere ${dir}">
    <in set="items"/>
  </node>
  <template set-name="items" label="Ready item"><item dir="/ready" count="7"/></template>
  <template set-name="items" label="Empty template"/>
  <template set-name="right" type="default" label="Right default"><leaf n="from template"/></template>
</schema>)";

// The root reads Config T through its title, and secret fills the property marked ignore. The two
// items give Item /usr and Item /tmp, and the pair holds leaves with n 1, 2 and 3. The group
// starts empty, so it shows only its placeholder.
inline const char* const mainConfig = R"(<config title="T" port="25" secret="s">
  <item dir="/usr"/>
  <item dir="/tmp" count="3"/>
  <pair><leaf n="1"/><leaf n="2"/><leaf n="3"/></pair>
  <group/>
</config>)";

// Three items below the root of the main schema, the middle one a group with an item of its own.
inline const char* const threeItems =
    R"(<config port="1"><item dir="/usr"/><group><item dir="/tmp" count="2"/></group><item dir="/etc"/></config>)";
